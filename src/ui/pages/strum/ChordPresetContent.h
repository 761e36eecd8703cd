#pragma once

#include "generators/KVChordFile.h"
#include "ui/pages/strum/KVLibraryPage.h"

class KNGParameterList;

/** The chord-bank library page: name, time, author, rating, key, category. */
class ChordPresetContent : public KVLibraryPage
{
public:
    ChordPresetContent (KNGParameterList& list, KVPresetManager& manager);

    /** The bank record a row loads into: key 11 and category 12 ("Other") for unknown texts. */
    static KVChordFile chordFileFor (const PresetInfo& info);

    juce::String getColumnString (int row, int columnId) const override;

protected:
    bool lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const override;
    juce::StringArray searchTexts (const PresetInfo&) const override;
    bool loadPreset (const PresetInfo&) override;

private:
    KNGParameterList& list;
};
