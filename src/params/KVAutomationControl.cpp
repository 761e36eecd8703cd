/*
 * Enters a widget in its parameter's observer list on construction and takes it out on
 * destruction, so that list keeps no pointer to a destroyed widget.
 */
#include "params/KVAutomationControl.h"
#include "params/KVParam.h"
#include "params/KVParameterList.h"
#include "params/ParamControls.h"

KVAutomationControl::KVAutomationControl() = default;

KVAutomationControl::KVAutomationControl (KVParameterList* l, int id, juce::ChangeListener* listener)
    : paramId (id), list (l)
{
    // param stays null here, so the destructor has nothing to remove.
    if (list == nullptr)
        return;

    param = list->getParam (id);
    if (param != nullptr && param->paramControls != nullptr)
        param->paramControls->addControl (this);
    if (listener != nullptr)
        addChangeListener (listener);
}

KVAutomationControl::~KVAutomationControl()
{
    if (param != nullptr && param->paramControls != nullptr)
        param->paramControls->removeControl (this);
}
