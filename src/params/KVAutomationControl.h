#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

class KVParameterList;
class KVParam;

/** The base of every parameter-bound widget. A bound widget registers with its
    parameter's observer list for its whole life; a change flags it, and the
    controller's timer on the message thread lets it refresh (update()). */
class KVAutomationControl : public juce::ChangeBroadcaster
{
public:
    /** Binds to parameter id of the list; a null list leaves the widget unbound. */
    KVAutomationControl (KVParameterList* list, int id, juce::ChangeListener* listener = nullptr);
    ~KVAutomationControl() override;

    /** Re-reads the value and repaints. Message thread. */
    virtual void update() = 0;

    std::atomic<bool> updateNeeded { false };   // set by any thread, consumed on the message thread
    int paramId = -1;
    KVParameterList* list = nullptr;
    KVParam* param = nullptr;

protected:
    /** For controls that watch a run of parameters and bind nothing themselves. */
    KVAutomationControl();

    JUCE_DECLARE_NON_COPYABLE (KVAutomationControl)
};
