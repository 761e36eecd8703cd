#pragma once

#include "amp/double/DualRectifierEQBlock.h"

#include <array>

/** Shorthands for writing the double head's voicing tables. */
namespace MesaDouble3CH::VoicingTable
{
constexpr int lowShelf = KVAmpFilter::lowShelf, peak = KVAmpFilter::peak, highShelf = KVAmpFilter::highShelf,
              lowPass = KVAmpFilter::lowPass;

inline EQFilterSpec fixed (int kind, float f, float q, float g) { return { kind, f, q, g }; }

/** A filter whose gain and/or frequency follow the Gain knob at 0, 1.5, 10. */
inline EQFilterSpec onGain (int kind, float f, float q, float g, std::array<float, 3> gains, std::array<float, 3> freqs)
{
    EQFilterSpec s { kind, f, q, g, EQKnob::gain };
    s.bindsGain = gains[0] != gains[2];
    s.bindsFrequency = freqs[0] != freqs[2];
    for (int i = 0; i < 3; ++i)
    {
        s.gains[i] = gains[(size_t) i];
        s.frequencies[i] = freqs[(size_t) i];
    }
    return s;
}

/** A tone filter: gain -low, 0, +high dB at knob 0, 5, 10. */
inline EQFilterSpec tone (int kind, float f, float q, EQKnob knob, float low = 6.0f, float high = 6.0f)
{
    EQFilterSpec s { kind, f, q, 0.0f, knob };
    s.bindsGain = true;
    s.gains[0] = -low;
    s.gains[1] = 0.0f;
    s.gains[2] = high;
    return s;
}

inline std::array<float, 3> same (float v) { return { v, v, v }; }
} // namespace MesaDouble3CH::VoicingTable
