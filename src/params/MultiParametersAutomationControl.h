#pragma once

#include "params/KVAutomationControl.h"

/** A page or panel that shows a run of parameters (firstId..lastId, both
    included) and registers once with the list-wide observer list. */
class MultiParametersAutomationControl : public KVAutomationControl
{
public:
    MultiParametersAutomationControl (KVParameterList* list, int firstId, int lastId,
                                      juce::ChangeListener* listener = nullptr);
    ~MultiParametersAutomationControl() override;

    KVParameterList* multiList = nullptr;
    int firstId = 0;
    int lastId = 0;
};
