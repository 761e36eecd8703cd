#pragma once

#include "params/juceParameterFloat.h"

class KVParamFloatLog;

/** The host's view of a FloatLog parameter: 20 Hz to 20 kHz on a logarithmic
    scale (normalised 0.5 is about 632.46 Hz), no snapping, shown with two
    decimals. */
class juceParameterFloatLog : public juceParameterFloat
{
public:
    explicit juceParameterFloatLog (KVParamFloatLog& param);

    static juce::NormalisableRange<float> makeLogRange (float start, float end);
    static juce::String valueToText (float value, int maximumLength);
};
