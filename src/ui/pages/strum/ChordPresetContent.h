#pragma once

#include "generators/KVChordFile.h"
#include "ui/pages/settings/PresetContent.h"

class KNGParameterList;

/** The chord-bank library page: the chord folders as a tree beside a table
    of name, time, author, rating, key and category; a category filter and a
    search over every shown text. A chosen row is read into the 24 chord slots
    before the bank takes its name, so a file that cannot be read leaves the
    slots and the bank's record as they were. */
class ChordPresetContent : public PresetContent
{
public:
    ChordPresetContent (juce::Component* parent, KNGParameterList& list, KVPresetManager& manager);

    /** The bank record a row loads into: key 11 and category 12 ("Other") for unknown texts. */
    static KVChordFile chordFileFor (const PresetInfo& info);

    /** Reads the row's chord bank into the slots (see PresetContent::lastLoadRead). */
    void loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 4; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& presets) override;
    /** True when a goes before b for the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;

private:
    KNGParameterList& chordList;
};
