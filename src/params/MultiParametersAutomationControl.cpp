/*
 * Ties a control's registration to its lifetime: the constructor adds it to the list's shared
 * observer list and the destructor removes it, both skipping a null list.
 */
#include "params/MultiParametersAutomationControl.h"
#include "params/KVParameterList.h"
#include "params/MultiParamControl.h"

MultiParametersAutomationControl::MultiParametersAutomationControl (KVParameterList* l, int first, int last,
                                                                    juce::ChangeListener* listener)
    : multiList (l), firstId (first), lastId (last)
{
    if (listener != nullptr)
        addChangeListener (listener);
    // addControl copies firstId and lastId, so changing them later does not move the watched
    // range.
    if (multiList != nullptr)
        multiList->multiParamControl->addControl (this);
}

MultiParametersAutomationControl::~MultiParametersAutomationControl()
{
    // The list is dereferenced here, so it must outlive this control.
    if (multiList != nullptr)
        multiList->multiParamControl->removeControl (this);
}
