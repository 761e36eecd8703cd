#include "ui/pages/riff/RiffPresetContent.h"

#include "params/LocalParameters.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"

#include <cmath>

RiffPresetContent::RiffPresetContent (KNGParameterList& l, KVPresetManager& m)
    : KVLibraryPage (m, { { "Name", 130, 0.20f }, { "LMTime", 120, 0.17f }, { "Author", 120, 0.12f },
                          { "Rat", 85, 0.10f }, { "Key", 50, 0.05f }, { "Quantize", 60, 0.05f },
                          { "Signature", 60, 0.08f }, { "BPM", 50, 0.05f }, { "Type", 50, 0.05f },
                          { "Cat", 80, 0.09f } }),
      list (l)
{
    signatureFilter.addItem (juce::translate ("All"), 1);
    for (int i = 0; i < numTimeSignatures; ++i)
        signatureFilter.addItem (TIME_SIGNATURES[i], i + 2);
    typeFilter.addItem (juce::translate ("All"), 1);
    for (int i = 0; i < 4; ++i)
        typeFilter.addItem (KVRiff::typeNames_[i], i + 2);
    for (auto* box : { &signatureFilter, &typeFilter })
    {
        box->setSelectedId (1, juce::dontSendNotification);
        box->addListener (this);
        addAndMakeVisible (box);
    }
    setSize (1220, 420);
}

juce::String RiffPresetContent::getColumnString (int row, int columnId) const
{
    if (! juce::isPositiveAndBelow (row, (int) shown.size()))
        return {};
    const auto& info = shown[(size_t) row];
    switch (columnId)
    {
        case 5: return info.key;
        case 6: return info.quantize;
        case 7: return info.timeSignature;
        case 8: return juce::String (info.tempo);
        case 9: return info.type;
        case 10: return info.category;
        default: return commonColumnText (info, columnId);
    }
}

bool RiffPresetContent::lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const
{
    // Texts compare by code point (capitals first), tempo, time and rating as numbers.
    switch (columnId)
    {
        case 5: return a.key < b.key;
        case 6: return a.quantize < b.quantize;
        case 7: return a.timeSignature < b.timeSignature;
        case 8: return a.tempo < b.tempo;
        case 9: return a.type < b.type;
        case 10: return a.category < b.category;
        default: return lessByCommonColumn (a, b, columnId);
    }
}

bool RiffPresetContent::passesOwnFilters (const PresetInfo& info) const
{
    return filterPasses (info.type, typeFilter.getText(), typeFilter.getSelectedId())
           && filterPasses (info.timeSignature, signatureFilter.getText(), signatureFilter.getSelectedId());
}

juce::StringArray RiffPresetContent::searchTexts (const PresetInfo& info) const
{
    return { info.author, info.name, info.quantize, info.category, info.timeSignature, juce::String (info.tempo),
             info.key, info.type, timeText (info) };
}

bool RiffPresetContent::loadPreset (const PresetInfo& info)
{
    // The file is read first; only a riff that was read takes the file's
    // folder, name and saved mark (a later Save must not overwrite the file
    // with notes that never came from it).
    KVRiff wanted;
    wanted.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    wanted.name = info.name;
    return list.loadRiff (wanted);
}

void RiffPresetContent::comboBoxChanged (juce::ComboBox*)
{
    doFiltering();
}

int RiffPresetContent::captionWidth (const char* text)
{
    return (int) std::ceil (KVLookAndFeelWhite::textFont().getStringWidthFloat (juce::translate (text)));
}

void RiffPresetContent::paint (juce::Graphics& g)
{
    KVLibraryPage::paint (g);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    for (auto [box, text] : { std::pair<juce::ComboBox*, const char*> { &signatureFilter, "Signature" },
                              std::pair<juce::ComboBox*, const char*> { &typeFilter, "Type" } })
    {
        const int w = captionWidth (text);
        g.drawText (juce::translate (text), box->getX() - w - 10, box->getY(), w, 26, juce::Justification::centred,
                    true);
    }
}

void RiffPresetContent::resized()
{
    KVLibraryPage::resized();
    // The filter row is centred on the page with each caption left of its box.
    const int wc = captionWidth ("Cat"), ws = captionWidth ("Signature"), wt = captionWidth ("Type");
    const int x0 = wc + (getWidth() - wc - ws - wt - 646) / 2 + 20;
    const int y = bottomRow().getY();
    categoryFilter.setBounds (x0, y, 100, 26);
    const int x1 = x0 + ws + 130;
    signatureFilter.setBounds (x1, y, 100, 26);
    const int x2 = x1 + wt + 130;
    typeFilter.setBounds (x2, y, 100, 26);
    searchField.setBounds (x2 + 156, y, 200, 26);
}
