/*
 * Holds the filter tables and gain settings that give two amplifier channels their sound, and
 * assembles each channel from them. Small helpers build three kinds of filter entry: fixed,
 * following the Gain knob, or following a tone knob. Each voicing() fills two filter lists named
 * pre and three named post, and the constructors hand the result to the shared base class. They
 * then add their own networks to the core node and call assemble() last.
 */
#include "amp/DualRectifierCh3.h"

#include <array>

namespace MesaDouble3CH
{
namespace
{
    constexpr int lowShelf = KVAmpFilter::lowShelf, peak = KVAmpFilter::peak, highShelf = KVAmpFilter::highShelf,
                  lowPass = KVAmpFilter::lowPass;

    EQFilterSpec fixed (int kind, float f, float q, float g) { return { kind, f, q, g }; }

    /** A filter whose gain and/or frequency follow the Gain knob at 0, 1.5, 10. */
    EQFilterSpec onGain (int kind, float f, float q, float g, std::array<float, 3> gains, std::array<float, 3> freqs)
    {
        // In the tables below, f and g repeat the first entry of their curves, the value at knob
        // 0.
        EQFilterSpec s { kind, f, q, g, EQKnob::gain };
        // Only the two end values are compared: { -30, -30, -27 } binds the gain, while same (60)
        // leaves the frequency unbound. A curve that differs only in the middle would not be
        // bound.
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
    EQFilterSpec tone (int kind, float f, float q, EQKnob knob, float low = 6.0f, float high = 6.0f)
    {
        EQFilterSpec s { kind, f, q, 0.0f, knob };
        s.bindsGain = true;
        // The cut is passed as a positive number: tone (..., EQKnob::mid, 9) gives -9, 0 and +6
        // dB, since high keeps its default of 6.
        s.gains[0] = -low;
        s.gains[1] = 0.0f;
        s.gains[2] = high;
        return s;
    }

    std::array<float, 3> same (float v) { return { v, v, v }; }
} // namespace

const char* const DualRectifierCh3::modeNames_[3] = { "Modern", "Vintage", "Raw" };
const char* const DualRectifierCh2::modeNames_[3] = { "Modern", "Vintage", "Raw" };

DualRectifierVoicing DualRectifierCh3::voicing()
{
    // The last three values of the gain helper are levels for the knob positions 0, 5 and 10 given
    // before them.
    DualRectifierVoicing v { {}, {}, {}, {}, {}, 1.0f, GainHelperV2 (0.0f, 5.0f, 10.0f, -68.0f, -50.0f, -41.0f) };
    // The first two entries of each curve are equal, so a bound value differs only above knob 1.5.
    // Towards 10 the low shelf cuts 3 dB less and the lowpass falls from 1900 to 1300 Hz.
    v.preModern = { onGain (lowShelf, 60, 1.1f, -30, { -30, -30, -27 }, same (60)),
                    onGain (peak, 150, 0.5f, 0, { 0, 0, 4 }, same (150)),
                    onGain (peak, 500, 0.75f, -3, { -3, -3, -2.5f }, { 500, 500, 600 }),
                    onGain (peak, 1500, 0.55f, 6.5f, same (6.5f), { 1500, 1500, 1100 }),
                    onGain (lowPass, 1900, 1, 0, same (0), { 1900, 1900, 1300 }) };
    // Raw has no pre list of its own in either voicing; only its post list is separate.
    v.preVintage = { onGain (lowShelf, 90, 1.1f, -23, { -23, -23, -18 }, same (90)),
                     onGain (peak, 150, 0.5f, 0, { 0, 0, 4 }, same (150)),
                     onGain (peak, 500, 0.75f, -4.5f, { -4.5f, -4.5f, -4 }, { 500, 500, 600 }),
                     onGain (peak, 1400, 0.55f, 4, { 4, 4, 5 }, { 1400, 1400, 1000 }),
                     onGain (lowPass, 1700, 1, 0, same (0), { 1700, 1700, 1250 }) };
    // The +3 dB peak at 75 Hz ignores the knobs; the four tone filters after it are flat at knob
    // 5.
    v.postModern = { fixed (peak, 75, 1, 3), tone (peak, 150, 0.5f, EQKnob::bass),
                     tone (peak, 1100, 0.75f, EQKnob::mid, 9), tone (peak, 3300, 0.55f, EQKnob::treble),
                     tone (highShelf, 1300, 1, EQKnob::presence) };
    v.postVintage = { tone (peak, 150, 0.5f, EQKnob::bass), tone (peak, 1000, 0.75f, EQKnob::mid, 9),
                      tone (peak, 3000, 0.55f, EQKnob::treble), tone (highShelf, 1250, 1, EQKnob::presence) };
    v.postRaw = { tone (peak, 150, 1, EQKnob::bass), tone (peak, 850, 0.75f, EQKnob::mid, 9),
                  tone (peak, 2600, 0.55f, EQKnob::treble), tone (highShelf, 1100, 1, EQKnob::presence) };
    return v;
}

DualRectifierVoicing DualRectifierCh2::voicing()
{
    // 1.12201846 is 10^(1/20), or +1 dB, against 1.0 for the other channel. The three gain levels
    // are each 5 dB lower than there.
    DualRectifierVoicing v { {}, {}, {}, {}, {}, 1.12201846f, GainHelperV2 (0.0f, 5.0f, 10.0f, -73.0f, -55.0f, -46.0f) };
    v.preModern = { onGain (lowShelf, 80, 1.25f, -21, { -21, -21, -15 }, same (80)),
                    onGain (peak, 150, 0.6f, 1.5f, { 1.5f, 1.5f, 5.5f }, same (150)),
                    onGain (peak, 500, 0.75f, -3.5f, { -3.5f, -3.5f, -3 }, { 500, 500, 600 }),
                    onGain (peak, 1500, 0.55f, 6.5f, same (6.5f), { 1500, 1500, 1100 }),
                    onGain (lowPass, 1800, 1, 0, same (0), { 1800, 1800, 1300 }) };
    v.preVintage = { onGain (lowShelf, 80, 1.1f, -20, { -20, -20, -13 }, same (80)),
                     onGain (peak, 120, 0.7f, 3, { 3, 3, 5.5f }, { 120, 120, 170 }),
                     onGain (peak, 500, 0.75f, -3.5f, { -3.5f, -3.5f, -3 }, { 500, 500, 600 }),
                     onGain (peak, 1500, 0.55f, 6.5f, { 6.5f, 6.5f, 4.8f }, { 1500, 1500, 1100 }),
                     onGain (lowPass, 1800, 1, 0, same (0), { 1800, 1800, 1300 }) };
    // Four fixed filters shape the sound even with every tone knob at 5, where the tone filters
    // add 0 dB.
    v.postModern = { fixed (highShelf, 1800, 1, 7.5f),
                     fixed (peak, 75, 1, 3),
                     fixed (peak, 150, 0.75f, 3),
                     fixed (peak, 600, 1, -3),
                     tone (peak, 150, 0.6f, EQKnob::bass),
                     tone (peak, 1100, 0.75f, EQKnob::mid, 9),
                     tone (peak, 3300, 0.55f, EQKnob::treble),
                     tone (highShelf, 1300, 1, EQKnob::presence) };
    v.postVintage = { fixed (highShelf, 2000, 1, 7.5f),
                      fixed (peak, 120, 1, 3),
                      fixed (peak, 750, 1, -3),
                      tone (peak, 170, 0.7f, EQKnob::bass),
                      tone (peak, 1100, 0.75f, EQKnob::mid, 9),
                      tone (peak, 3300, 0.55f, EQKnob::treble),
                      tone (highShelf, 1300, 1, EQKnob::presence) };
    // The mid filter here passes both limits, so it runs from -9 to +9 dB instead of the usual -9
    // to +6.
    v.postRaw = { fixed (highShelf, 1500, 1, 6),
                  fixed (peak, 500, 1, -3),
                  tone (peak, 150, 1, EQKnob::bass),
                  tone (peak, 800, 0.75f, EQKnob::mid, 9, 9),
                  tone (peak, 2400, 0.55f, EQKnob::treble),
                  tone (highShelf, 960, 1, EQKnob::presence) };
    return v;
}

// voicing() runs before the base class and the members are constructed, so it must not depend on
// the state of this object.
DualRectifierCh3::DualRectifierCh3 (float rate) : DualRectifierChannel (rate, voicing()), toneStack (rate)
{
    // The node gets the address of a member, so the tone stack stays owned by this channel. It is
    // added before assemble().
    coreNode.addSubProcessor (&toneStack);
    assemble();
}

DualRectifierCh2::DualRectifierCh2 (float rate)
    : DualRectifierChannel (rate, voicing()), toneStack (rate), masterNetwork (rate)
{
    // This channel adds a second network after the tone stack; keep both ahead of assemble().
    coreNode.addSubProcessor (&toneStack);
    coreNode.addSubProcessor (&masterNetwork);
    assemble();
}
} // namespace MesaDouble3CH
