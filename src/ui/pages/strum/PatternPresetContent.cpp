#include "ui/pages/strum/PatternPresetContent.h"

#include "params/LocalParameters.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"

PatternPresetContent::PatternPresetContent (KNGParameterList& l, KVPresetManager& m)
    : KVLibraryPage (m, { { "Name", 130, 0.18f }, { "LMTime", 120, 0.15f }, { "Author", 100, 0.10f },
                          { "Rat", 85, 0.10f }, { "Quantize", 60, 0.10f }, { "Signature", 80, 0.10f },
                          { "BPM", 40, 0.10f }, { "Cat", 100, 0.17f } }),
      list (l)
{
    signatureFilter.addItem (juce::translate ("All"), 1);
    for (int i = 0; i < numTimeSignatures; ++i)
        signatureFilter.addItem (TIME_SIGNATURES[i], i + 2);
    signatureFilter.setSelectedId (1, juce::dontSendNotification);
    signatureFilter.addListener (this);
    addAndMakeVisible (signatureFilter);
    setSize (1220, 420);
}

juce::String PatternPresetContent::getColumnString (int row, int columnId) const
{
    if (! juce::isPositiveAndBelow (row, (int) shown.size()))
        return {};
    const auto& info = shown[(size_t) row];
    switch (columnId)
    {
        case 5: return info.quantize;
        case 6: return info.timeSignature;
        case 7: return juce::String (info.tempo);
        case 8: return info.category;
        default: return commonColumnText (info, columnId);
    }
}

bool PatternPresetContent::lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const
{
    switch (columnId)
    {
        case 5: return a.quantize < b.quantize;
        case 6: return a.timeSignature < b.timeSignature;
        case 7: return a.tempo < b.tempo;
        case 8: return a.category < b.category;
        default: return lessByCommonColumn (a, b, columnId);
    }
}

bool PatternPresetContent::passesOwnFilters (const PresetInfo& info) const
{
    return filterPasses (info.timeSignature, signatureFilter.getText(), signatureFilter.getSelectedId());
}

juce::StringArray PatternPresetContent::searchTexts (const PresetInfo& info) const
{
    return { info.author, info.name, info.quantize, info.timeSignature, info.category, juce::String (info.tempo),
             timeText (info) };
}

bool PatternPresetContent::loadPreset (const PresetInfo& info)
{
    // The slot takes the file's name only once the file was read: a file that
    // cannot be read leaves the slot, its notes and its unsaved mark alone.
    KVSEQPattern wanted;
    wanted.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    wanted.name = info.name;
    return list.loadPattern (wanted);
}

void PatternPresetContent::comboBoxChanged (juce::ComboBox*)
{
    doFiltering();
}

void PatternPresetContent::paint (juce::Graphics& g)
{
    KVLibraryPage::paint (g);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    const auto filter = signatureFilter.getBounds();
    g.drawText (juce::translate ("Signature"), filter.getX() - 80, filter.getY(), 70, filter.getHeight(),
                juce::Justification::centredRight);
}

void PatternPresetContent::resized()
{
    KVLibraryPage::resized();
    const auto row = bottomRow();
    const int x0 = (getWidth() - 516) / 2;
    categoryFilter.setBounds (x0, row.getY(), 100, 26);
    const int xs = x0 + 210;
    signatureFilter.setBounds (xs, row.getY(), 100, 26);
    searchField.setBounds (xs + 156, row.getY(), 200, 26);
}
