/*
 * Turns articulation, FX and harmonic choices into note numbers, where -1 means there is no key
 * switch to send.
 */
#include "generators/KTGRiffer.h"
#include "generators/KVEngineRoad.h"

const juce::String KTGRiffer::articulationNames_[4] = { "Sustain", "Natural Harmonic", "Palm Mute", "Slide In" };
const juce::String KTGRiffer::articulationAcronyms_[4] = { "Sus", "NH", "PM", "SI" };
const juce::String KTGRiffer::fxNames_[9] = { "Scratch", "Slap", "Silent Press", "Silent Stroke", "Downstroke Noise 1",
                                              "Upstroke Noise 1", "Downstroke Noise 2", "Upstroke Noise 2", "Pick Scrape" };
const juce::String KTGRiffer::fxAcronyms_[9] = { "Scr", "Sla", "SP", "SS", "DN1", "UN1", "DN2", "UN2", "ScrP" };
const juce::String KTGRiffer::metronomeSoundNames_[1] = { "Slap" };

int KTGRiffer::getArticulationKeyswitch (int articulation, bool firstOfHit, bool forExport)
{
    if (articulation >= 0 && articulation <= 2)
        return 24 + articulation;
    if (articulation != 3)
        return -1;
    // Export returns before the firstOfHit test and the release, so it gets 27 for each slide-in
    // and leaves the live instrument alone.
    if (forExport)
        return 27;
    if (! firstOfHit)
        return -1;   // the slide-in key switch is already in force for this hit
    // A slide-in starts from silence.
    KVEngineRoad::sendCtrlType (instrument, KVCtrlMsg::ReleaseAll);
    return 27;
}

int KTGRiffer::getFxNote (int fx)
{
    // FX 0 to 7 give notes 89 to 96; anything else, a negative index included, gives 101.
    return fx >= 0 && fx < 8 ? 89 + fx : 101;
}

int KTGRiffer::getHarmonicNote (int lane, int fret, int velocity)
{
    static const int harmonic[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };
    const int open = openNote (lane);
    if (velocity == 127)
        return open + fret;
    // The table starts at fret 3. With an open note of 40, fret 7 gives 40 + 19 - 24 = 35; a fret
    // outside 3 to 12, or with a zero entry, gives 16.
    const int h = fret >= 3 && fret <= 12 ? harmonic[fret - 3] : 0;
    return open + h - 24;
}

juce::String KTGRiffer::getArticulationAcronym (int articulation) const
{
    return articulation >= 0 && articulation < 4 ? articulationAcronyms_[articulation] : juce::String();
}
