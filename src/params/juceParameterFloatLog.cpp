/*
 * Supplies the base adaptor with a logarithmic range and a text conversion; forwarding host
 * changes stays with the base class.
 */
#include "params/juceParameterFloatLog.h"
#include "params/KVParamFloatLog.h"

#include <cmath>

juceParameterFloatLog::juceParameterFloatLog (KVParamFloatLog& p)
    : juceParameterFloat (p, makeLogRange (p.minValue, p.maxValue),
                          juce::AudioParameterFloatAttributes().withStringFromValueFunction (&valueToText))
{
}

// Both ends must be positive and different, for the logarithms and the division below.
juce::NormalisableRange<float> juceParameterFloatLog::makeLogRange (float start, float end)
{
    // Interpolates between the exponents: for 20 to 20000, p = 1/3 gives 10^(1.301 + 1) = 200.
    auto fromNormalised = [] (float s, float e, float p)
    {
        return std::pow (10.0f, std::log10 (s) + (std::log10 (e) - std::log10 (s)) * p);
    };
    auto toNormalised = [] (float s, float e, float v)
    {
        return (std::log10 (v) - std::log10 (s)) / (std::log10 (e) - std::log10 (s));
    };
    // Values outside start..end pass through unclamped too.
    auto noSnapping = [] (float, float, float v) { return v; };
    return { start, end, fromNormalised, toNormalised, noSnapping };
}

juce::String juceParameterFloatLog::valueToText (float value, int maximumLength)
{
    auto text = juce::String (value, 2);
    // Zero or less means no limit; otherwise text is cut, not rounded: "632.46" at 4 becomes
    // "632.".
    if (maximumLength > 0 && text.length() > maximumLength)
        text = text.substring (0, maximumLength);
    return text;
}
