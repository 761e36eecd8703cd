/*
 * Adds the riff-specific columns, filters and loading to the general preset page. The base class
 * keeps the shown list, the sort state and the common file columns; the overrides here answer for
 * the riff columns and pass the rest back to it. A change in a filter box runs doFiltering, while
 * filterList supplies the tests and the search texts. Column numbers tie the table, the cell texts
 * and the sorting together.
 */
#include "ui/pages/riff/RiffPresetContent.h"

#include "generators/KVRiff.h"
#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

RiffPresetContent::RiffPresetContent (juce::Component* parent, KNGParameterList& l, KVPresetManager& m)
    : PresetContent (parent, &l, riffPreset, m), riffList (l)
{
    signatureBox = makeFilterBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures));
    juce::StringArray types;
    for (int i = 0; i < 4; ++i)
        types.add (KVRiff::typeNames_[i]);
    typeBox = makeFilterBox (types);
    // A column's id is its place in this list counted from 1: Name is 1, Rat 4, Key 5 and Cat 10.
    // getColumnString, sortPresetFiles and getRatingColumnID rely on these numbers, so moving or
    // inserting a column means changing all three.
    buildTable ("presetIconRiff", { { "Name", 130, 130, 0.20f }, { "LMTime", 120, 120, 0.17f },
                                    { "Author", 120, 120, 0.12f }, { "Rat", 85, 85, 0.10f }, { "Key", 50, 50, 0.05f },
                                    { "Quantize", 60, 60, 0.05f }, { "Signature", 60, 60, 0.08f },
                                    { "BPM", 50, 50, 0.05f }, { "Type", 50, 50, 0.05f }, { "Cat", 80, 80, 0.09f } });
    setSize (1220, 420);
}

RiffPresetContent::~RiffPresetContent()
{
    for (auto* box : { typeBox.get(), signatureBox.get() })
        box->setLookAndFeel (nullptr);
}

juce::String RiffPresetContent::getColumnString (int row, int columnId)
{
    // A negative row, or one past the end of the filtered list, gets an empty text instead of an
    // invalid index.
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 5: return info.key;
        case 6: return info.quantize;
        case 7: return info.timeSignature;
        case 8: return juce::String (info.tempo);
        case 9: return info.type;
        case 10: return info.category;
        default: return fileColumnText (info, columnId);
    }
}

bool RiffPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Texts by code point (capitals first); time, rating and tempo as numbers.
    const bool f = sortForwards;
    switch (sortColumnId)
    {
        case 5: return textOrder (a.key, b.key, f);
        case 6: return textOrder (a.quantize, b.quantize, f);
        case 7: return textOrder (a.timeSignature, b.timeSignature, f);
        // Equal tempos give false in both directions, as a strict sort order demands. Forwards, 90
        // comes before 120, which a comparison of texts would reverse.
        case 8: return f ? a.tempo < b.tempo : a.tempo > b.tempo;
        case 9: return textOrder (a.type, b.type, f);
        case 10: return textOrder (a.category, b.category, f);
        default: return fileColumnOrder (a, b);
    }
}

void RiffPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    // The first function decides by the boxes, and a preset must pass all three. The second lists
    // the texts for the search, with the tempo turned into text, so 120 is searched as "120".
    filterBy (
        presets,
        [this] (const PresetInfo& info) {
            return filterPasses (info.category, *categoryBox) && filterPasses (info.type, *typeBox)
                && filterPasses (info.timeSignature, *signatureBox);
        },
        [] (const PresetInfo& info) -> juce::StringArray {
            return { info.author, info.name, info.quantize, info.category, info.timeSignature,
                     juce::String (info.tempo), info.key, info.type, timeText (info) };
        });
}

void RiffPresetContent::loadPreset (const PresetInfo& info)
{
    // The file is read first; only a riff that was read takes the file's
    // folder, name and saved mark (a later Save must not overwrite the file
    // with notes that never came from it).
    KVRiff wanted;
    // wanted carries just the folder and name that tell loadRiff what to read. Its result is kept
    // in lastLoadRead, whether the read worked or not.
    wanted.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    wanted.name = info.name;
    lastLoadRead = riffList.loadRiff (wanted);
}

void RiffPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == signatureBox.get() || box == typeBox.get())
        doFiltering();
}

void RiffPresetContent::paint (juce::Graphics& g)
{
    PresetContent::paint (g);
    paintCaption (g, "Signature", *signatureBox);
    paintCaption (g, "Type", *typeBox);
}

void RiffPresetContent::resized()
{
    // The base layout runs first, so the bounds set below are the ones that remain.
    PresetContent::resized();
    // The filter row is centred on the page with each caption left of its box.
    const auto font = dialogFont();
    // Captions change width with the language, so they are measured at each layout.
    const int wc = textWidth (font, TRANS ("Cat")), ws = textWidth (font, TRANS ("Signature")),
              wt = textWidth (font, TRANS ("Type"));
    // 646 covers the fixed widths and gaps of the row. With a page 1220 wide and captions of 30,
    // 60 and 40, the spare width is 444, half of it 222, and x0 = 30 + 222 + 20 = 272. The next
    // boxes then start at 462 and 632, and the search field ends at 988.
    const int x0 = wc + (getWidth() - wc - ws - wt - 646) / 2 + 20;
    const int y = getHeight() - 47;
    categoryBox->setBounds (x0, y, 100, 26);
    // The 130 is the 100 of the box before plus 30 for the gaps around the caption.
    const int x1 = x0 + ws + 130;
    signatureBox->setBounds (x1, y, 100, 26);
    const int x2 = x1 + wt + 130;
    typeBox->setBounds (x2, y, 100, 26);
    searchButton->setBounds (x2 + 120, y, 26, 26);
    searchField->setBounds (x2 + 156, y, 200, 26);
}
