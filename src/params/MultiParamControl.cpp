#include "params/MultiParamControl.h"
#include "params/MultiParametersAutomationControl.h"

#include <algorithm>

void MultiParamControl::triggerUpdate (const void* source, int id)
{
    // Only tried, as for a single parameter's controls: a trigger that finds
    // the lock taken has the next check refresh every control.
    const juce::SpinLock::ScopedTryLockType sl (lock);
    if (! sl.isLocked())
    {
        missedTrigger.store (true);
        return;
    }
    for (size_t k = 0; k < controls.size(); ++k)
        if (controls[k] != source && ranges[k].first <= id && id <= ranges[k].second)
            controls[k]->updateNeeded = true;
}

void MultiParamControl::addControl (MultiParametersAutomationControl* control)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    controls.push_back (control);
    ranges.emplace_back (control->firstId, control->lastId);
}

void MultiParamControl::removeControl (MultiParametersAutomationControl* control)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    auto found = std::find (controls.begin(), controls.end(), control);
    if (found == controls.end())
        return;
    ranges.erase (ranges.begin() + (found - controls.begin()));
    controls.erase (found);
}

void MultiParamControl::checkUpdate()
{
    // A control registered twice is visited twice, but the first visit consumes
    // its flag, so it refreshes once per check like any other.
    if (missedTrigger.exchange (false))
        for (auto* control : controls)
            control->updateNeeded = true;
    for (size_t k = 0; k < controls.size(); ++k)
    {
        auto* control = controls[k];
        if (control->updateNeeded.exchange (false))
            control->update();
    }
}

int MultiParamControl::size() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return (int) controls.size();
}
