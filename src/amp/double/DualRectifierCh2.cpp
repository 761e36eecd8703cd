/*
 * Describes a channel's voicing as filter lists and a gain curve, then wires two networks behind
 * the core inherited from the base class. The base constructor takes the finished voicing, and the
 * derived constructor completes the chain once its own members exist.
 */
#include "amp/double/DualRectifierCh2.h"

#include "amp/double/DualRectifierVoicingTable.h"

namespace MesaDouble3CH
{
using namespace VoicingTable;

const char* const DualRectifierCh2::modeNames_[3] = { "Modern", "Vintage", "Raw" };

DualRectifierVoicing DualRectifierCh2::voicing()
{
    // The filter lists start empty and are filled by name below. The curve's knob points 0, 5 and
    // 10 map to -73, -55 and -46 dB, so the lower half spans 18 dB and the upper half 9 dB.
    DualRectifierVoicing v { {}, {}, {}, {}, {}, 1.12201846f, GainHelperV2 (0.0f, 5.0f, 10.0f, -73.0f, -55.0f, -46.0f) };
    // In both pre lists the single gain and frequency repeat the first two entries of their
    // triplets, and only the third entry ever departs from them: the low shelf here has -21, -21,
    // -15. Change these values together.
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
    // Each post list puts its fixed filters first, then one tone filter for each of the four
    // knobs.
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
    v.postRaw = { fixed (highShelf, 1500, 1, 6),
                  fixed (peak, 500, 1, -3),
                  tone (peak, 150, 1, EQKnob::bass),
                  tone (peak, 800, 0.75f, EQKnob::mid, 9, 9),
                  tone (peak, 2400, 0.55f, EQKnob::treble),
                  tone (highShelf, 960, 1, EQKnob::presence) };
    return v;
}

DualRectifierCh2::DualRectifierCh2 (float rate)
    : DualRectifierChannel (rate, voicing()), toneStack (rate), masterNetwork (rate)
{
    // The base class is constructed before these two members, so they can only be added here, in
    // signal order and ahead of assemble.
    coreNode.addSubProcessor (&toneStack);
    coreNode.addSubProcessor (&masterNetwork);
    assemble();
}
} // namespace MesaDouble3CH
