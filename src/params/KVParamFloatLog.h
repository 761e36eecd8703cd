#pragma once

#include "params/KVParamFloat.h"

/** A frequency from 20 Hz to 20 kHz that the host moves on a logarithmic scale. */
class KVParamFloatLog : public KVParamFloat
{
public:
    static constexpr float lowest = 20.0f;
    static constexpr float highest = 20000.0f;

    KVParamFloatLog();

    /** As KVParam::assignParam, but the range is always 20..20000, only the
        first float is used (as the default) and Ctrl-click always resets. */
    void assignParam (const juce::String& shortName, int id, float defaultValue, float unused1, float unused2,
                      const juce::String& longName, KVParam** table);

    std::unique_ptr<juce::RangedAudioParameter> createHostAdaptor() override;
};
