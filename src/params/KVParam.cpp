#include "params/KVParam.h"
#include "params/KVParameterList.h"
#include "params/MultiParamControl.h"
#include "params/ParamControls.h"

#include <cmath>

KVParam::KVParam (KVParamKind k) : kind (k)
{
}

KVParam::~KVParam()
{
    setCallback = nullptr;
}

void KVParam::assignParam (const juce::String& name, int id, float minV, float maxV, float defV,
                           const juce::String& help, KVParam** table, bool resets)
{
    shortName = name;
    paramId = id;
    minValue = minV;
    maxValue = maxV;
    defaultValue = defV;
    longName = help;
    if (table != nullptr)
        table[id] = this;
    ctrlClickResets = resets;
    listNotifyingHost = false;
    changeFromHost = false;
    paramControls = std::make_unique<ParamControls>();
}

float KVParam::convertFromNormValue (float n) const
{
    if (std::isnan (n))
        return n;
    n = juce::jlimit (0.0f, 1.0f, n);

    if (kind == KVParamKind::Bool)
        return n > 0.5f ? 1.0f : 0.0f;
    if (hostParameter != nullptr)
        return hostParameter->convertFrom0to1 (n);

    const float linear = minValue + (maxValue.load() - minValue) * n;
    if (kind == KVParamKind::Int)
        return std::round (linear);   // halves away from zero
    return linear;
}

bool KVParam::sanitise (float& value) const
{
    if (! std::isfinite (value))
        return false;
    const float highest = maxValue.load();
    if (kind != KVParamKind::Bool && minValue <= highest)
        value = juce::jlimit (minValue, highest, value);
    return true;
}

void KVParam::pushToHost (float normalised)
{
    listNotifyingHost = true;
    // The framework tells the host's listeners under a lock of the
    // parameter's that the host's and the editor's threads take too: the
    // audio thread would wait for them. From there the value is set at once
    // and the listeners are told from the message thread.
    if (ownerList != nullptr && ownerList->isAudioThread())
    {
        hostParameter->setValue (normalised);
        changeCount.fetch_add (1);
        ownerList->tellHostLater (paramId);
    }
    else
    {
        toldHost.told (normalised, changeCount.fetch_add (1) + 1, KVToldValues::nowMs());
        hostParameter->setValueNotifyingHost (normalised);
    }
    listNotifyingHost = false;
}

void KVParam::tellHostCurrentValue()
{
    if (hostParameter == nullptr)
        return;
    // The count before the value: a change that comes between makes this
    // telling older than it, never a telling of the older value newer.
    const uint32_t count = changeCount.load();
    const float normalised = hostParameter->getValue();
    toldHost.told (normalised, count, KVToldValues::nowMs());
    hostParameter->sendValueChangedMessageToListeners (normalised);
}

void KVParam::receiveFromHost (float newValue)
{
    if (listNotifyingHost || gestureRunning)
        return;
    // The adaptor holds the host's value already.
    const float normalised = hostParameter != nullptr ? hostParameter->getValue() : -1.0f;
    const uint32_t now = KVToldValues::nowMs();
    if (equalsStored (newValue))
    {
        toldHost.takeCurrentEcho (normalised, now);
        return;
    }
    // The host sending back what it was told before the value moved on
    // (a learned controller's step read by the timer just before the next):
    // not a change of the host's.
    if (toldHost.takeStaleEcho (normalised, changeCount.load(), now))
    {
        restoreHostAdaptor();
        return;
    }

    toldHost.hostChanged();
    changeCount.fetch_add (1);
    changeFromHost = true;
    if (setCallback)
        setCallback (paramId, newValue);
    changeFromHost = false;

    if (paramControls != nullptr)
        paramControls->triggerUpdate (nullptr, -1);
    if (ownerList != nullptr && ownerList->multiParamControl != nullptr)
        ownerList->multiParamControl->triggerUpdate (nullptr, paramId);
}

void KVParam::restoreHostAdaptor()
{
    if (hostParameter == nullptr)
        return;
    listNotifyingHost = true;
    hostParameter->setValue (hostParameter->convertTo0to1 (getValue()));
    listNotifyingHost = false;
    if (ownerList != nullptr)
        ownerList->tellHostLater (paramId);
}

void KVParam::detachHostAdaptor()
{
    hostParameter = nullptr;
}
