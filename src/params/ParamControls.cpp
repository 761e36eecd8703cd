#include "params/ParamControls.h"
#include "params/KVAutomationControl.h"

#include <algorithm>

void ParamControls::triggerUpdate (const void* source, int)
{
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
    {
        missedTrigger.store (true);
        return;
    }
    for (auto* control : controls)
        if (control != source)
            control->updateNeeded = true;
}

void ParamControls::addControl (KVAutomationControl* control)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (std::find (controls.begin(), controls.end(), control) == controls.end())
        controls.push_back (control);
}

void ParamControls::removeControl (KVAutomationControl* control)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    auto found = std::find (controls.begin(), controls.end(), control);
    if (found != controls.end())
        controls.erase (found);
}

void ParamControls::checkUpdate()
{
    // Only the message thread changes the vector, and this runs on it, so the
    // controls may be read without the lock; an update() that removes a
    // control is seen because the size is read again each time.
    if (missedTrigger.exchange (false))
        for (auto* control : controls)
            control->updateNeeded = true;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        auto* control = controls[i];
        if (control->updateNeeded.exchange (false))
            control->update();
    }
}

int ParamControls::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (int) controls.size();
}
