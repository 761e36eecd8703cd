/*
 * Opens a menu on a click and reports to the owner once the menu has answered, dismissal included.
 * The base gets a null listener, and the owner is called from menuResult() after chosenItem is
 * set.
 */
#include "ui/foundation/KVPopUpClickButtonV1.h"

#include "ui/foundation/KVPictures.h"

KVPopUpClickButtonV1::KVPopUpClickButtonV1 (juce::Button::Listener* listener, const juce::Image& strip,
                                            const juce::StringArray& i, int count)
    : KVClickButton (nullptr, strip, KVPictures::get ("hoverVeil")), items (i), itemCount (count), owner (listener)
{
}

juce::PopupMenu KVPopUpClickButtonV1::makeMenu() const
{
    if (customMenu != nullptr)
        return *customMenu;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // Ids start at 1 because JUCE returns 0 for a dismissed menu. Items beyond the texts show
    // their number.
    for (int i = 0; i < itemCount; ++i)
        menu.addItem (i + 1, i < items.size() ? items[i] : juce::String (i + 1));
    return menu;
}

void KVPopUpClickButtonV1::menuResult (int result)
{
    chosenItem = juce::jmax (0, result);
    if (owner != nullptr)
        owner->buttonClicked (this);
}

void KVPopUpClickButtonV1::clicked()
{
    // The menu outlives this call, so the button may be deleted before the answer comes.
    juce::Component::SafePointer<KVPopUpClickButtonV1> self (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (15), [self] (int result) {
        if (self != nullptr)
            self->menuResult (result);
    });
}

void KVPopUpClickButtonV1::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (! isEnabled())
        g.setOpacity (0.5f);
    KVClickButton::paintButton (g, isMouseOver && isEnabled(), isButtonDown);
}
