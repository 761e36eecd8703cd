/*
 * Defines channel 3 as voicing data plus one extra stage. voicing() lists the filters of the three
 * modes and the master curve, and must not rely on the object, since its result feeds the base
 * constructor. The base binds the knobs and runs the audio.
 */
#include "amp/double/DualRectifierCh3.h"

#include "amp/double/DualRectifierVoicingTable.h"

namespace MesaDouble3CH
{
using namespace VoicingTable;

const char* const DualRectifierCh3::modeNames_[3] = { "Modern", "Vintage", "Raw" };

DualRectifierVoicing DualRectifierCh3::voicing()
{
    DualRectifierVoicing v { {}, {}, {}, {}, {}, 1.0f, GainHelperV2 (0.0f, 5.0f, 10.0f, -68.0f, -50.0f, -41.0f) };
    // onGain compares the first and last values, so the 60 Hz shelf moves only its gain (-30 to
    // -27) and the 1500 Hz peak only its frequency (1500 to 1100).
    v.preModern = { onGain (lowShelf, 60, 1.1f, -30, { -30, -30, -27 }, same (60)),
                    onGain (peak, 150, 0.5f, 0, { 0, 0, 4 }, same (150)),
                    onGain (peak, 500, 0.75f, -3, { -3, -3, -2.5f }, { 500, 500, 600 }),
                    onGain (peak, 1500, 0.55f, 6.5f, same (6.5f), { 1500, 1500, 1100 }),
                    onGain (lowPass, 1900, 1, 0, same (0), { 1900, 1900, 1300 }) };
    v.preVintage = { onGain (lowShelf, 90, 1.1f, -23, { -23, -23, -18 }, same (90)),
                     onGain (peak, 150, 0.5f, 0, { 0, 0, 4 }, same (150)),
                     onGain (peak, 500, 0.75f, -4.5f, { -4.5f, -4.5f, -4 }, { 500, 500, 600 }),
                     onGain (peak, 1400, 0.55f, 4, { 4, 4, 5 }, { 1400, 1400, 1000 }),
                     onGain (lowPass, 1700, 1, 0, same (0), { 1700, 1700, 1250 }) };
    // Modern alone opens with a fixed filter, so its bass filter has index 1 where the other modes
    // have 0.
    v.postModern = { fixed (peak, 75, 1, 3), tone (peak, 150, 0.5f, EQKnob::bass),
                     tone (peak, 1100, 0.75f, EQKnob::mid, 9), tone (peak, 3300, 0.55f, EQKnob::treble),
                     tone (highShelf, 1300, 1, EQKnob::presence) };
    v.postVintage = { tone (peak, 150, 0.5f, EQKnob::bass), tone (peak, 1000, 0.75f, EQKnob::mid, 9),
                      tone (peak, 3000, 0.55f, EQKnob::treble), tone (highShelf, 1250, 1, EQKnob::presence) };
    v.postRaw = { tone (peak, 150, 1, EQKnob::bass), tone (peak, 850, 0.75f, EQKnob::mid, 9),
                  tone (peak, 2600, 0.55f, EQKnob::treble), tone (highShelf, 1100, 1, EQKnob::presence) };
    return v;
}

DualRectifierCh3::DualRectifierCh3 (float rate) : DualRectifierChannel (rate, voicing()), toneStack (rate)
{
    // The base constructor has already added the shared core, so the tone stack runs behind it.
    coreNode.addSubProcessor (&toneStack);
    assemble();
}

} // namespace MesaDouble3CH
