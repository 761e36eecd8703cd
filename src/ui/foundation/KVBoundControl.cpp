/*
 * Answers what a press means and what value, range and name the bound parameter has, with neutral
 * results when there is no parameter. A widget asks one of the two modifier methods and carries
 * out the answer itself, as the methods change no state.
 */
#include "ui/foundation/KVBoundControl.h"

#include "params/KVParam.h"
#include "params/KVParameterList.h"
#include "ui/foundation/KVAutomationContentV1.h"

KVBoundControl::KVBoundControl (KVParameterList* l, int id, juce::ChangeListener* changeListener)
    : KVAutomationControl (l, id, changeListener)
{
    jassert (l == nullptr || param != nullptr);   // a bound widget needs a parameter of the list
}

KVBoundControl::Modifier KVBoundControl::modifierFor (const juce::ModifierKeys& mods) const
{
    if (param == nullptr)
        return Modifier::none;
    // On a parameter that is not automatable, Ctrl+Alt fails this test and can still reset below.
    if ((mods.isRightButtonDown() || mods.isAltDown()) && param->automatable)
        return Modifier::automationWindow;
    if (mods.isCtrlDown() && param->ctrlClickResets)
        return Modifier::reset;
    return Modifier::none;
}

KVBoundControl::Modifier KVBoundControl::resetFirstModifierFor (const juce::ModifierKeys& mods) const
{
    if (param != nullptr && mods.isCtrlDown() && param->ctrlClickResets)
        return Modifier::reset;
    return modifierFor (mods);
}

float KVBoundControl::readParameter() const
{
    return param != nullptr ? list->getParameter (paramId) : 0.0f;
}

float KVBoundControl::defaultValue() const { return param != nullptr ? param->defaultValue : 0.0f; }
float KVBoundControl::minimum() const { return param != nullptr ? param->minValue : 0.0f; }
// An unbound widget gets the range 0 to 1, so its span is not zero.
float KVBoundControl::maximum() const { return param != nullptr ? param->maxValue.load() : 1.0f; }

juce::String KVBoundControl::parameterTooltip() const
{
    return param != nullptr ? param->longName : juce::String();
}

void KVBoundControl::openAutomationWindow()
{
    // The owner's callback comes first and runs even when the parameter is unbound or not
    // automatable.
    if (onAutomationWindow)
        onAutomationWindow (paramId);
    else if (param != nullptr && param->automatable)
        KVAutomationContentV1::popUpAutomationWindow (*this);
}
