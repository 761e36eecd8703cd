/*
 * Offers picture choices in a menu that opens on the press and is built anew each time. The answer
 * comes back to menuResult(), which stores the index, repaints and then calls the listener. Menu
 * ids are the index plus 1, since JUCE keeps 0 for a dismissal.
 */
#include "ui/foundation/KVPopupImageIndexButton.h"

#include "ui/foundation/KVImageControl.h"
#include "ui/foundation/KVPictures.h"

namespace
{
// One menu row: a tick picture of two stacked frames, the lower one marking the current choice,
// followed by the text. Colours and font come from the look and feel at paint time, so the row
// follows the menu's skin.
class ChoiceItem : public juce::PopupMenu::CustomComponent
{
public:
    // Passing true lets JUCE trigger the item on a click, which closes the menu and returns its
    // id.
    ChoiceItem (const juce::String& t, bool current, int width)
        : juce::PopupMenu::CustomComponent (true), text (t), isCurrent (current), tick (KVPictures::get ("popupTick")),
          itemWidth (width)
    {
    }

    void getIdealSize (int& width, int& height) override
    {
        width = itemWidth;
        // Half the tick's height is one frame; a missing tick has height 0 and leaves 22.
        height = juce::jmax (22, tick.getHeight() / 2);
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        const bool lit = isItemHighlighted();
        g.fillAll (lf.findColour (lit ? juce::PopupMenu::highlightedBackgroundColourId : juce::PopupMenu::backgroundColourId));
        const int f = tick.getHeight() / 2;
        {
            // The moved origin must be undone before the text, which is placed in row coordinates.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (1, (getHeight() - f) / 2);
            KVImageControl::drawStripFrame (g, tick, isCurrent ? 1 : 0, f);
        }
        g.setColour (lf.findColour (lit ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
        g.setFont (lf.getPopupMenuFont());
        const int left = tick.getWidth() + 6;
        g.drawText (text, left, 0, getWidth() - left, getHeight(), juce::Justification::centredLeft, true);
    }

private:
    juce::String text;
    bool isCurrent;
    juce::Image tick;
    int itemWidth;
};
} // namespace

// Splits the pairs into two parallel lists, so one index names both text and picture. The listener
// is kept aside rather than added to the button, and is called from menuResult().
KVPopupImageIndexButton::KVPopupImageIndexButton (juce::Button::Listener* l,
                                                  const std::vector<std::pair<juce::String, juce::Image>>& choices)
    : juce::Button ("PopupImageIndexButton"), listener (l)
{
    for (const auto& [text, picture] : choices)
    {
        choiceTexts.push_back (text);
        choiceImages.push_back (picture);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVPopupImageIndexButton::setCurrentIndex (int index)
{
    if (index == currentIndex)
        return;
    currentIndex = index;
    repaint();
}

void KVPopupImageIndexButton::menuResult (int result)
{
    juce::PopupMenu::dismissAllActiveMenus();
    // With five choices, ids 1 to 5 pass; anything else leaves the choice alone and the listener
    // unheard.
    if (result <= 0 || result > (int) choiceTexts.size())
        return;
    setCurrentIndex (result - 1);
    if (listener != nullptr)
        listener->buttonClicked (this);
}

// Does not call the base, so JUCE's own press and click handling stays out of it.
void KVPopupImageIndexButton::mouseDown (const juce::MouseEvent&)
{
    menu.clear();
    // The menu takes ownership of the rows; the tick is fixed here from currentIndex.
    for (size_t i = 0; i < choiceTexts.size(); ++i)
        menu.addCustomItem ((int) i + 1, std::make_unique<ChoiceItem> (choiceTexts[i], (int) i == currentIndex, itemWidth),
                            nullptr);
    // The answer arrives later, when the button may already be gone.
    juce::Component::SafePointer<KVPopupImageIndexButton> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (itemWidth),
                        [self] (int result) {
                            if (self != nullptr)
                                self->menuResult (result);
                        });
}

void KVPopupImageIndexButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (! juce::isPositiveAndBelow (currentIndex, (int) choiceImages.size()))
        return;   // nothing chosen yet
    const auto& picture = choiceImages[(size_t) currentIndex];
    KVImageControl::drawStripFrame (g, picture, isMouseOver ? 1 : 0, picture.getHeight() / 2);
}
