/*
 * Moves the target window with the mouse, converting each event to that window's coordinates as
 * juce::ComponentDragger expects.
 */
#include "ui/pages/settings/DraggableComponent.h"

void DraggableComponent::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (draggedWindow(), e.getEventRelativeTo (draggedWindow()));
}

void DraggableComponent::mouseDrag (const juce::MouseEvent& e)
{
    dragger.dragComponent (draggedWindow(), e.getEventRelativeTo (draggedWindow()), nullptr);
}
