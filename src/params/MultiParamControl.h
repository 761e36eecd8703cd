#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

class MultiParametersAutomationControl;

/** The controls that watch runs of parameters, each with its id range.
    Threads as for ParamControls. */
class MultiParamControl
{
public:
    MultiParamControl() = default;
    virtual ~MultiParamControl() = default;

    /** Flags every control whose range holds id, except source. */
    virtual void triggerUpdate (const void* source, int id);
    /** Appends the control with its range; a second registration is kept too. */
    virtual void addControl (MultiParametersAutomationControl* control);
    /** Removes the first occurrence and its range. */
    virtual void removeControl (MultiParametersAutomationControl* control);
    virtual void checkUpdate();
    virtual int size() const;

private:
    std::vector<MultiParametersAutomationControl*> controls;
    std::vector<std::pair<int, int>> ranges;
    mutable juce::SpinLock lock;
    std::atomic<bool> missedTrigger { false };   // a trigger found the lock taken

    JUCE_DECLARE_NON_COPYABLE (MultiParamControl)
};
