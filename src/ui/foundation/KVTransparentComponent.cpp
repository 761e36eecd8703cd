/*
 * Passes events on through a pointer to a virtual member, so the call lands in the parent's own
 * override of the handler.
 */
#include "ui/foundation/KVTransparentComponent.h"

KVTransparentComponent::KVTransparentComponent()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVTransparentComponent::forward (const juce::MouseEvent& e,
                                      void (juce::Component::*handler) (const juce::MouseEvent&))
{
    if (auto* parent = getParentComponent())
        (parent->*handler) (e.getEventRelativeTo (parent));
}
