#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component whose empty background moves another component (its window)
    when dragged. */
class DraggableComponent : public juce::Component
{
public:
    explicit DraggableComponent (juce::Component* dragTarget) : target (dragTarget) {}

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    juce::Component* draggedWindow() { return target != nullptr ? target : this; }

    juce::Component* target;
    juce::ComponentDragger dragger;
};
