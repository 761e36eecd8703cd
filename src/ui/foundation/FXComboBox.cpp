/*
 * Keeps a list box and a parameter in step: update reads the parameter, selects its item silently
 * and then tells the change listeners, while getBoundValue maps the selected item back to a value.
 */
#include "ui/foundation/FXComboBox.h"

FXComboBox::FXComboBox (juce::ComboBox::Listener* listener, const juce::Image& strip, KVParameterList* l, int id)
    : KVSimpleComboBox (listener, strip), KVBoundControl (l, id, dynamic_cast<juce::ChangeListener*> (listener))
{
    if (isBound())
        setTooltip (parameterTooltip());
}

void FXComboBox::showValue (float value)
{
    if (value < 0.0f)
        return;   // no item stands for a negative value
    // Value 0 selects id 1, because a combo box keeps id 0 for no selection.
    setSelectedId ((int) value + 1, juce::dontSendNotification);
}

void FXComboBox::update()
{
    showValue (readParameter());
    repaint();
    sendChangeMessage();
}

void FXComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (modifierFor (e.mods) == Modifier::reset)
    {
        // Unlike update, this notifies, so listeners hear of the reset. A negative default leaves
        // the selection alone.
        if (defaultValue() >= 0.0f)
            setSelectedId ((int) defaultValue() + 1, juce::sendNotificationAsync);
        return;
    }
    if (e.mods.isPopupMenu() || e.mods.isAltDown())
        return;   // these lists have no controller window
    juce::ComboBox::mouseDown (e);
}
