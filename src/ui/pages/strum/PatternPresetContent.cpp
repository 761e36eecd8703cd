/*
 * Gives the shared preset page its strum-pattern columns, filters and loading. The table is
 * described once in the constructor, and the text and sort functions then pick a field by column
 * id, passing ids they don't handle to shared helpers. A change in either filter box runs
 * doFiltering, while filterList supplies filterBy with the two tests it needs: which rows pass the
 * boxes, and which texts the search sees.
 */
#include "ui/pages/strum/PatternPresetContent.h"

#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "shared/KVSharedTables.h"

PatternPresetContent::PatternPresetContent (juce::Component* parent, KNGParameterList& l, KVPresetManager& m)
    : PresetContent (parent, &l, strumPatternPreset, m), patternList (l)
{
    signatureBox = makeFilterBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures));
    // Quantize to Cat are the fifth to eighth entries and have ids 5 to 8 in the two switches
    // below; Rat is fourth, matching getRatingColumnID. Reordering the list means changing those
    // places too.
    buildTable ("presetIconPattern", { { "Name", 130, 130, 0.18f }, { "LMTime", 120, 120, 0.15f },
                                       { "Author", 100, 100, 0.10f }, { "Rat", 85, 85, 0.10f },
                                       { "Quantize", 60, 60, 0.10f }, { "Signature", 80, 80, 0.10f },
                                       { "BPM", 40, 40, 0.10f }, { "Cat", 100, 100, 0.17f } });
    setSize (1220, 420);
}

PatternPresetContent::~PatternPresetContent()
{
    // JUCE wants a look-and-feel detached before it goes away, and this body runs before the
    // members and the base class are destroyed.
    signatureBox->setLookAndFeel (nullptr);
}

juce::String PatternPresetContent::getColumnString (int row, int columnId)
{
    // With three shown presets, rows 0 to 2 pass, while -1 and 3 give an empty text.
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 5: return info.quantize;
        case 6: return info.timeSignature;
        case 7: return juce::String (info.tempo);
        case 8: return info.category;
        default: return fileColumnText (info, columnId);   // the rating column shows stars
    }
}

bool PatternPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Texts by code point ("1/16" before "1/8"); the tempo as a number.
    const bool f = sortForwards;
    switch (sortColumnId)
    {
        case 5: return textOrder (a.quantize, b.quantize, f);
        case 6: return textOrder (a.timeSignature, b.timeSignature, f);
        // Strict comparison both ways keeps equal tempos unordered, which a sort needs; negating
        // the forward test would break that.
        case 7: return f ? a.tempo < b.tempo : a.tempo > b.tempo;
        case 8: return textOrder (a.category, b.category, f);
        default: return fileColumnOrder (a, b);
    }
}

void PatternPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    filterBy (
        presets,
        [this] (const PresetInfo& info) {
            return filterPasses (info.category, *categoryBox) && filterPasses (info.timeSignature, *signatureBox);
        },
        [] (const PresetInfo& info) -> juce::StringArray {
            return { info.author, info.name, info.quantize, info.timeSignature, info.category,
                     juce::String (info.tempo), timeText (info) };
        });
}

void PatternPresetContent::loadPreset (const PresetInfo& info)
{
    // The slot takes the file's name only once the file was read: a file that
    // cannot be read leaves the slot, its notes and its unsaved mark alone.
    KVSEQPattern wanted;
    // "Rock/Slow/One" gives the folder "Rock/Slow"; a path without a slash is kept whole.
    wanted.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    wanted.name = info.name;
    lastLoadRead = patternList.loadPattern (wanted);
}

void PatternPresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get() || box == signatureBox.get())
        doFiltering();
}

void PatternPresetContent::paint (juce::Graphics& g)
{
    PresetContent::paint (g);
    paintCaption (g, "Signature", *signatureBox);
}

void PatternPresetContent::resized()
{
    PresetContent::resized();
    // The filter row is centred on the page with each caption left of its box.
    const auto font = dialogFont();
    const int wc = textWidth (font, TRANS ("Cat")), ws = textWidth (font, TRANS ("Signature"));
    // With captions 30 and 70 wide on a 1220 page, x0 is 30 + 302 + 20 = 352, the signature box
    // starts at 552 and the search field spans 708 to 908. Moving a control means adjusting 516 as
    // well, or the row drifts off centre.
    const int x0 = wc + (getWidth() - wc - ws - 516) / 2 + 20;
    const int y = getHeight() - 47;
    categoryBox->setBounds (x0, y, 100, 26);
    const int xs = x0 + ws + 130;
    signatureBox->setBounds (xs, y, 100, 26);
    searchButton->setBounds (xs + 120, y, 26, 26);
    searchField->setBounds (xs + 156, y, 200, 26);
}
