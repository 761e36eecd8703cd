#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class KVAutomationControl;

/** The widgets bound to one parameter, in registration order.

    addControl, removeControl and checkUpdate run on the message thread;
    triggerUpdate runs on whichever thread changed the value (message, audio or
    a host thread). A spin lock held only while the vector is read or changed
    keeps a trigger from seeing a vector being resized. A trigger only tries
    it (the audio thread must not spin behind a thread preempted inside it):
    one that finds it taken is noted, and the next check refreshes every
    control, which only repaints one that shows its value already. */
class ParamControls
{
public:
    ParamControls() = default;
    virtual ~ParamControls() = default;

    /** Flags every registered control except source; id is not used. */
    virtual void triggerUpdate (const void* source, int id);
    /** Appends the control unless it is registered already. */
    virtual void addControl (KVAutomationControl* control);
    /** Removes the first occurrence; unknown controls are ignored. */
    virtual void removeControl (KVAutomationControl* control);
    /** Lets every flagged control refresh once, then clears all flags. */
    virtual void checkUpdate();
    virtual int size() const;

private:
    std::vector<KVAutomationControl*> controls;
    mutable juce::SpinLock lock;
    std::atomic<bool> missedTrigger { false };   // a trigger found the lock taken

    JUCE_DECLARE_NON_COPYABLE (ParamControls)
};
