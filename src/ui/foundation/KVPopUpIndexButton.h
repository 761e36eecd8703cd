#pragma once

#include "ui/foundation/KVIndexButton.h"

/** An index button that offers its values in a menu instead of stepping:
    items min..max (or "No"/"Yes" with the yes/no names), "pow" read as
    "power". The menu runs without blocking; the choice arrives as a click.
    It shows its title and the value's name over a two-frame strip: the lower
    frame while the menu is open. */
class KVPopUpIndexButton : public KVIndexButton
{
public:
    static const juce::StringArray boolNames_;

    KVPopUpIndexButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* list, int id,
                        const juce::StringArray& names = {}, const juce::String& title = {});

    /** The menu as it is offered now. */
    juce::PopupMenu makeMenu() const;
    /** The menu's answer: an item id (value + 1 - first value), or 0 when dismissed. */
    void menuResult (int result);

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    /** The text shown: the title, then the value's name (or its number from 1). */
    juce::String shownText() const;

    juce::String title;
    bool choiceMade = false;

private:
    juce::Button::Listener* owner;
};
