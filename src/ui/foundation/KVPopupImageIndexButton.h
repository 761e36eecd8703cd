#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** A button that shows the picture of its current choice and offers every
    choice in a menu. Until the owner picks a choice (currentIndex -1, or any
    index without a picture) it draws nothing. */
class KVPopupImageIndexButton : public juce::Button
{
public:
    KVPopupImageIndexButton (juce::Button::Listener* listener,
                             const std::vector<std::pair<juce::String, juce::Image>>& choices);

    void setCurrentIndex (int index);
    /** The completion of the menu: result 0 is a dismissal. */
    void menuResult (int result);

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    std::vector<juce::Image> choiceImages;
    std::vector<juce::String> choiceTexts;
    juce::PopupMenu menu;
    int currentIndex = -1;
    int itemWidth = 130;

private:
    juce::Button::Listener* listener;
};
