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
        ownerList->tellHostLater (paramId);
    }
    else
    {
        hostParameter->setValueNotifyingHost (normalised);
    }
    listNotifyingHost = false;
}

void KVParam::receiveFromHost (float newValue)
{
    if (listNotifyingHost || gestureRunning || equalsStored (newValue))
        return;

    changeFromHost = true;
    if (setCallback)
        setCallback (paramId, newValue);
    changeFromHost = false;

    if (paramControls != nullptr)
        paramControls->triggerUpdate (nullptr, -1);
    if (ownerList != nullptr && ownerList->multiParamControl != nullptr)
        ownerList->multiParamControl->triggerUpdate (nullptr, paramId);
}

void KVParam::detachHostAdaptor()
{
    hostParameter = nullptr;
}
