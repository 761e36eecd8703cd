/*
 * Supplies the note numbers and display names that the base riff player asks for through its
 * virtual methods.
 */
#pragma once

#include "generators/KVRiffer.h"

/** The product's riff player: its articulation key switches, FX notes and
    natural harmonics. */
class KTGRiffer final : public KVRiffer
{
public:
    using KVRiffer::KVRiffer;

    static const juce::String articulationNames_[4];
    static const juce::String articulationAcronyms_[4];
    static const juce::String fxNames_[9];
    static const juce::String fxAcronyms_[9];
    static const juce::String metronomeSoundNames_[1];

    /* Not a pure lookup: for articulation 3 outside export, a true firstOfHit also sends
       ReleaseAll to the instrument, so pass true once per hit. */
    int getArticulationKeyswitch (int articulation, bool firstOfHit, bool forExport) override;
    int getFxNote (int fx) override;
    int getHarmonicNote (int lane, int fret, int velocity) override;
    int getDefaultFxArticulation() const override { return 6; }
    juce::String getArticulationAcronym (int articulation) const override;
};
