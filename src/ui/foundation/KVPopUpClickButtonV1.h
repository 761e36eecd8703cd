#pragma once

#include "ui/foundation/KVClickButton.h"

/** A button that offers a menu of items (a table of texts, or numbered
    "1".."n", or the owner's own menu). The menu does not block: the choice is
    stored in chosenItem (0 when dismissed) and then reported as a click. */
class KVPopUpClickButtonV1 : public KVClickButton
{
public:
    KVPopUpClickButtonV1 (juce::Button::Listener* listener, const juce::Image& strip, const juce::StringArray& items,
                          int itemCount);

    juce::PopupMenu makeMenu() const;
    void menuResult (int result);

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::StringArray items;
    int itemCount;
    int chosenItem = -1;
    juce::PopupMenu* customMenu = nullptr;   // not owned

private:
    juce::Button::Listener* owner;
};
