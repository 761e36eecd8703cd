#pragma once

#include "ui/pages/settings/PresetContent.h"

#include <memory>

class KNGParameterList;

/** The riff library page: the riff folders as a tree beside a table of name,
    time, author, rating, key, quantize, signature, tempo, type and category;
    filters by category, time signature and riff type, and a search over
    every shown text. A chosen row is read before the riff takes its name, so
    a file that cannot be read leaves the riff and its header as they were. */
class RiffPresetContent : public PresetContent
{
public:
    RiffPresetContent (juce::Component* parent, KNGParameterList& list, KVPresetManager& manager);
    ~RiffPresetContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Reads the riff file of the row into the edited riff; only a riff that
        was read becomes the library's current one and is announced to the window. */
    void loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 4; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& presets) override;
    /** True when a goes before b for the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;


    std::unique_ptr<KVSimpleComboBox> signatureBox, typeBox;

private:
    KNGParameterList& riffList;
};
