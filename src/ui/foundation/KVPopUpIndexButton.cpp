/*
 * Maps a parameter's values to menu items and back. clicked() opens the menu and raises the toggle
 * state, which serves as the "menu open" flag for painting; menuResult() lowers it, stores the new
 * state and then tells the owner. The base gets a null listener, so the owner is called from here.
 */
#include "ui/foundation/KVPopUpIndexButton.h"

const juce::StringArray KVPopUpIndexButton::boolNames_ { "No", "Yes" };

KVPopUpIndexButton::KVPopUpIndexButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l,
                                        int id, const juce::StringArray& n, const juce::String& t)
    : KVIndexButton (nullptr, strip, l, id, n), title (t), owner (listener)
{
}

juce::PopupMenu KVPopUpIndexButton::makeMenu() const
{
    juce::PopupMenu menu;
    if (title.isNotEmpty())
        menu.addSectionHeader (title);
    // StringArray compares contents, so a list reading "No", "Yes" takes the range 0..1 whatever
    // the parameter's own range is.
    const bool yesNo = names == boolNames_;
    const int first = yesNo ? 0 : firstValue();
    const int count = yesNo ? 2 : numValues();
    for (int i = 0; i < count; ++i)
    {
        auto text = juce::isPositiveAndBelow (i, names.size()) ? names[i] : juce::String (i + 1);
        // Ids count from 1 while values count from first: with first 3 and state 5, the item with
        // id 3 is ticked.
        menu.addItem (i + 1, text.replace ("pow", "power"), true, first + i == state);
    }
    return menu;
}

void KVPopUpIndexButton::menuResult (int result)
{
    // Comes before the dismissal check, so the open frame goes away for either answer.
    setToggleState (false, juce::dontSendNotification);
    choiceMade = result > 0;
    if (! choiceMade)
        return;
    const bool yesNo = names == boolNames_;
    // Undoes the numbering of makeMenu(): id 3 with first value 3 gives state 5.
    state = (yesNo ? 0 : firstValue()) + result - 1;
    repaint();
    if (owner != nullptr)
        owner->buttonClicked (this);
}

void KVPopUpIndexButton::clicked()
{
    if (! isBound())
    {
        if (owner != nullptr)
            owner->buttonClicked (this);   // no menu: the choice stays as it was
        return;
    }
    setToggleState (true, juce::dontSendNotification);
    juce::Component::SafePointer<KVPopUpIndexButton> self (this);
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (15),
                              [self] (int result) {
                                  if (self != nullptr)
                                      self->menuResult (result);
                              });
}

juce::String KVPopUpIndexButton::shownText() const
{
    const bool yesNo = names == boolNames_;
    const int index = state - (yesNo ? 0 : firstValue());
    // Without names, state 0 reads as "1" after the title. With names, a state outside them shows
    // the title alone.
    if (names.isEmpty())
        return title + juce::String (state + 1);
    return title + (juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String());
}

void KVPopUpIndexButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    // Picture and text fade together under the mouse.
    if (isMouseOver)
        g.beginTransparencyLayer (0.5f);
    drawFrame (g, getToggleState() ? 1 : 0, image.getHeight() / 2);
    drawText (g, shownText(), getWidth(), getHeight());
    if (isMouseOver)
        g.endTransparencyLayer();
}
