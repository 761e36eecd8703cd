/*
 * Keeps one picture per list item and draws the selected one in place of text. Item ids run from 1
 * in the order of adding, so id n belongs to itemImages[n - 1].
 */
#include "ui/foundation/KVComboBoxV1.h"

KVComboBoxV1::KVComboBoxV1 (juce::ComboBox::Listener* listener, KVParameterList* l, int id)
    : FXComboBox (listener, {}, l, id)
{
    // The combo box's label is a child that paints itself over this component, so its text has to
    // be made invisible.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
}

void KVComboBoxV1::addPictureItem (const juce::String& text, const juce::Image& picture)
{
    addItem (text, getNumItems() + 1);
    itemImages.push_back (picture);
    // The parameter's value may belong to the item just added, so the selection is refreshed after
    // each one.
    if (isBound())
        update();
}

int KVComboBoxV1::currentPicture() const
{
    const int index = juce::jmax (0, getSelectedId() - 1);   // with no selection, the first item's picture
    return juce::isPositiveAndBelow (index, (int) itemImages.size()) && itemImages[(size_t) index].isValid() ? index : -1;
}

void KVComboBoxV1::paint (juce::Graphics& g)
{
    const int index = currentPicture();
    if (index < 0)
        return;
    if (isMouseOver (true))
        g.setOpacity (0.75f);
    const auto& picture = itemImages[(size_t) index];
    // The picture's own half height is the frame height, whatever the size of the box.
    drawFrame (g, picture, isPopupActive() ? 1 : 0, picture.getHeight() / 2);
}

void KVComboBoxV1::mouseDown (const juce::MouseEvent& e)
{
    const auto name = getName();
    const bool hasWindow = name.equalsIgnoreCase ("Key") || name.equalsIgnoreCase ("PlayMode")
                           || name.equalsIgnoreCase ("LMode");
    if (hasWindow && modifierFor (e.mods) == Modifier::automationWindow)
    {
        openAutomationWindow();
        return;
    }
    FXComboBox::mouseDown (e);
}
