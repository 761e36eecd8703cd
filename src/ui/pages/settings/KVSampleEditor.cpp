/*
 * Lists an instrument's tunable samples in a table where they can be filtered, sorted and given a
 * new tune or gain, singly or as a selection. The tuning bar holds the full sample list;
 * filterList picks from it into shownRows, as pairs of list position and sample, and doSort
 * reorders those pairs. Row numbers refer to shownRows, while the position finds the matching
 * sample in the complement lists. An edit passes through sliderDragStarted, sliderValueChanged and
 * sliderDragEnded in that order, and setSampleInfo stores the values.
 */
#include "ui/pages/settings/KVSampleEditor.h"

#include "engine/KVInstrument.h"
#include "engine/KVLocalGroupUtility.h"
#include "engine/KVSample.h"
#include "engine/KVSamplePool.h"
#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/RowTextSlider.h"

#include <algorithm>
#include <cmath>

namespace
{
// Open strings from the lowest (string 6) to the highest (string 1).
constexpr std::array<int, 6> openNotes { 40, 45, 50, 55, 59, 64 };

struct ColumnSpec
{
    const char* title;
    int width;
};
// The constructor gives each entry its position plus 1 as column id, so the order has to match the
// column constants. The widths are starting values that resized replaces.
constexpr std::array<ColumnSpec, 8> columns { { { "Articulation", 100 }, { "Pitch", 100 }, { "String", 80 },
                                                { "Fret", 80 }, { "VelLayer", 100 }, { "Cycle", 92 },
                                                { "Tune", 102 }, { "Gain", 102 } } };

// Used for both measuring and drawing the captions, so that their widths fit the text.
const KVFontInfo& dialogTextFont()
{
    return KVLocalisedStrings::langType_ > 0 ? KVLookAndFeelWhite::textCNFontInfo_ : KVLookAndFeelWhite::textENFontInfo_;
}

/** The leading integer of a text, 0 when it has none. */
int leadingInt (const juce::String& text)
{
    return text.trimStart().getIntValue();
}
} // namespace

// ---- what a sample stands for ------------------------------------------------

int KVSampleEditor::articulationIndex (int groupId)
{
    // Three bands of six group ids, one id for each string. The result is an index into
    // articulationGroupNames_, and filterList treats 0, 1 and 2 as sustain, harmonic and palm
    // mute.
    if (groupId >= 79 && groupId <= 84) return 0;
    if (groupId >= 50 && groupId <= 55) return 1;
    if (groupId >= 62 && groupId <= 67) return 2;
    return -1;
}

int KVSampleEditor::stringNumber (int groupId)
{
    switch (articulationIndex (groupId))
    {
        // The first id of a band is string 1 and the last string 6: 79 - 78 = 1 and 84 - 78 = 6.
        // The offsets have to change together with the bands in articulationIndex.
        case 0: return groupId - 78;
        case 1: return groupId - 49;
        case 2: return groupId - 61;
        default: return -1;
    }
}

int KVSampleEditor::harmonicFret (int interval)
{
    // The interval is the root note minus the open string's note, in semitones, and not a fret: 7
    // above the open string is fret 7, but 12 above is fret 5, and the open note itself stands for
    // fret 12.
    switch (interval)
    {
        case 0: return 12;
        case 7: return 7;
        case 12: return 5;
        case 16: return 9;
        case 19: return 3;
        default: return -1;
    }
}

int KVSampleEditor::fretOf (int groupId, int rootNote)
{
    const int string = stringNumber (groupId);
    if (string < 0)
        return -1;
    // openNotes begins with string 6, so the index runs backwards. Group 84 is string 6, index 0,
    // open note 40; a root note of 45 is then fret 5.
    const int open = openNotes[(size_t) (6 - string)];
    return articulationIndex (groupId) == 1 ? harmonicFret (rootNote - open) : rootNote - open;
}

juce::String KVSampleEditor::noteText (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: -1 becomes 11, which is "B".
    const int pitchClass = ((note % 12) + 12) % 12;
    // floor rounds down below zero too, where integer division would round up. Note 40 gives 3 - 2
    // = 1 and the text "E1(40)", whose bracketed number filterList reads back.
    const int octave = (int) std::floor (note / 12.0) - 2;
    return juce::String (names[pitchClass]) + juce::String (octave) + "(" + juce::String (note) + ")";
}

juce::String KVSampleEditor::cellText (const KVSample& sample, int columnId)
{
    const auto& info = sample.info;
    switch (columnId)
    {
        case articulationColumn:
        {
            const int a = articulationIndex (info.groupId);
            return a < 0 ? juce::String() : juce::String (KVLocalGroupUtility::articulationGroupNames_[(size_t) a]);
        }
        case pitchColumn: return noteText (info.rootNote);
        case stringColumn: return juce::String (stringNumber (info.groupId));
        case fretColumn: return juce::String (fretOf (info.groupId, info.rootNote));
        // Layers and cycles count from 0 in the sample and are shown from 1.
        case velLayerColumn: return juce::String (info.velLayer + 1);
        case cycleColumn: return juce::String (info.cycleIndex + 1);
        // Tune and gain have no text because sliders fill their cells.
        default: return {};
    }
}

// ---- construction ------------------------------------------------------------

KVSampleEditor::KVSampleEditor (juce::Component* parent, KNGParameterList* list, KVInstrument* inst,
                                SamplesComponent::SampleSource source)
    : paramList (list), instrument (inst)
{
    juce::ignoreUnused (parent);   // the white panel drags the window it sits in
    titleIcon = std::make_unique<FXImageButton> (nullptr, KVPictures::get ("sampleEditorIcon"));
    // Lets a press on the icon through to the panel beneath it.
    titleIcon->setInterceptsMouseClicks (false, false);
    selectAllButton = std::make_unique<KVDStateButton> (this, KVPictures::get ("selectAllButton"));
    deselectAllButton = std::make_unique<KVDStateButton> (this, KVPictures::get ("deselectAllButton"));
    selectAllButton->setTooltip (juce::translate ("SelAll"));
    deselectAllButton->setTooltip (juce::translate ("DeselAll"));
    for (juce::Component* c : { (juce::Component*) titleIcon.get(), (juce::Component*) selectAllButton.get(),
                                (juce::Component*) deselectAllButton.get() })
        addAndMakeVisible (c);

    // Complement databases: parallel copies of the instrument's database that the settings announce.
    const auto setting = KVProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "NumComs").toString();
    // Either of these two replies leaves numComplements as it is. Otherwise the leading number is
    // held between 0 and 16: "20" counts as 16, and a text without a number as 0.
    if (! setting.equalsIgnoreCase ("KeyNotFound") && ! setting.equalsIgnoreCase ("FileNotFound"))
        numComplements = juce::jlimit (0, 16, leadingInt (setting));

    tuningBar = std::make_unique<SamplesComponent> (list, inst, source);
    tuningBar->addChangeListener (this);
    addAndMakeVisible (*tuningBar);

    if (numComplements > 0 && instrument != nullptr)
    {
        SamplesComponent::SampleSource complementsOf = source;
        // A source given by the caller serves the complement lists too; the sample pool steps in
        // when there is none.
        if (! complementsOf)
            complementsOf = [] (const std::vector<std::string>& names) {
                return KVSamplePool::getInstance()->getTuneEnabledSamples (names);
            };
        // The names count from 1: two complements of "X" are "XCom1" and "XCom2". A short list is
        // kept as it is, since setSampleInfo checks the position against each list.
        for (int i = 0; i < numComplements; ++i)
            complementSamples.push_back (complementsOf ({ instrument->dbName + "Com" + std::to_string (i + 1) }));
    }

    sampleTable = std::make_unique<KVTableListBoxV1> (this);
    sampleTable->setName ("samples list");
    addAndMakeVisible (*sampleTable);
    auto& header = sampleTable->getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                      | juce::TableHeaderComponent::sortable;
    // Column ids start at 1 because JUCE does not allow 0 as an id.
    for (int id = 1; id <= (int) columns.size(); ++id)
        header.addColumn (columns[(size_t) id - 1].title, id, columns[(size_t) id - 1].width, 40, -1, flags);
    sampleTable->setMultipleSelectionEnabled (true);

    auto makeFilter = [this] {
        auto box = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo100"));
        box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        addAndMakeVisible (*box);
        return box;
    };
    stringFilter = makeFilter();
    stringFilter->addItem ("All", 1);
    for (int s = 1; s <= 6; ++s)
        stringFilter->addItem (juce::String (s), s + 1);
    stringFilter->setSelectedId (1, juce::dontSendNotification);
    articulationFilter = makeFilter();
    initArticulationBox();
    pitchFilter = makeFilter();
    pitchFilter->addItem ("All", 1);
    for (int note = 40; note <= 86; ++note)
        pitchFilter->addItem (noteText (note), note - 38);
    pitchFilter->setSelectedId (1, juce::dontSendNotification);

    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    // Needs the tuning bar, the table and the pitch, string and articulation boxes, so it runs
    // after they are made.
    filterList();
    // Comes last because resized uses the child components without testing them for null.
    setSize (panelWidth, panelHeight);
}

KVSampleEditor::~KVSampleEditor()
{
    for (auto* box : { stringFilter.get(), articulationFilter.get(), pitchFilter.get() })
        box->setLookAndFeel (nullptr);
    // The members are destroyed after this body. Unhooking the bar and the table first keeps a
    // late callback from reaching an editor that is already half gone.
    tuningBar->removeChangeListener (this);
    sampleTable->setModel (nullptr);
    setLookAndFeel (nullptr);
}

// ---- layout --------------------------------------------------------------------

void KVSampleEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    titleIcon->setBounds (22, 21, 27, 27);
    selectAllButton->setBounds (77, 22, 26, 26);
    deselectAllButton->setBounds (107, 22, 26, 26);
    tuningBar->setBounds ((W - 310) / 2 + 10, 22, 290, 27);
    sampleTable->setBounds (11, 60, juce::jmax (0, W - 22), juce::jmax (0, H - 120));

    const int tableWidth = sampleTable->getWidth();
    int used = 0;
    auto& header = sampleTable->getHeader();
    for (int i = 0; i < 7; ++i)
    {
        const int w = (int) (columnProportions[(size_t) i] * (float) tableWidth);
        header.setColumnWidth (i + 1, juce::jmax (40, w));
        used += w;
    }
    // The last column takes what the other seven leave, less 20, so the fractions cut off above
    // end up here.
    header.setColumnWidth (gainColumn, juce::jmax (40, tableWidth - used - 20));
    layOutCaptions();
}

void KVSampleEditor::layOutCaptions()
{
    const int W = getWidth(), H = getHeight();
    const auto font = dialogTextFont().getFont();
    std::array<int, 3> w {};
    // Measured from the translated text, so the row adapts to the language; rounding up keeps the
    // last letter from being cut.
    for (int i = 0; i < 3; ++i)
        w[(size_t) i] = (int) std::ceil (font.getStringWidthFloat (juce::translate (filterCaptions[i])));
    // Centres the filter row, which is the three captions plus 370: three boxes of 100, three gaps
    // of 10 and two of 20. With a width of 900 and captions 40 wide, x0 is 195 + 10 = 205 and the
    // row ends at 695, which leaves 205 on the right as well.
    const int x0 = (int) std::floor ((W - 390 - w[0] - w[1] - w[2]) / 2.0) + 10;
    // The caption rectangles are kept for paint, which does no layout of its own.
    captionBounds[0] = { x0, H - 46, w[0], 26 };
    stringFilter->setBounds (x0 + w[0] + 10, H - 49, 100, 26);
    captionBounds[1] = { x0 + w[0] + 130, H - 46, w[1], 26 };
    articulationFilter->setBounds (x0 + w[0] + 130 + w[1] + 10, H - 49, 100, 26);
    captionBounds[2] = { x0 + w[0] + w[1] + 260, H - 46, w[2], 26 };
    pitchFilter->setBounds (x0 + w[0] + w[1] + 260 + w[2] + 10, H - 49, 100, 26);
}

void KVSampleEditor::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    g.setFont (dialogTextFont().getFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    for (int i = 0; i < 3; ++i)
        g.drawText (juce::translate (filterCaptions[i]), captionBounds[(size_t) i], juce::Justification::centred, true);
}

// ---- table ---------------------------------------------------------------------

int KVSampleEditor::getNumRows()
{
    return (int) shownRows.size();
}

void KVSampleEditor::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    // Tune and gain are left out here because their cells hold sliders.
    if (row < 0 || row >= getNumRows() || columnId < articulationColumn || columnId > cycleColumn)
        return;
    const auto text = cellText (*shownRows[(size_t) row].second, columnId);
    if (text.isEmpty())
        return;
    g.setFont (KVLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

juce::Component* KVSampleEditor::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != tuneColumn && columnId != gainColumn)
    {
        // The table hands over the old component, and JUCE expects this method to delete it
        // whenever it does not return it.
        delete existing;
        return nullptr;
    }
    auto* slider = dynamic_cast<RowTextSlider*> (existing);
    // A slider is reused within its own column only, because range, step and drag speed differ
    // between tune and gain.
    if (slider == nullptr || slider->columnId != columnId)
    {
        delete existing;
        const bool tune = columnId == tuneColumn;
        slider = new RowTextSlider (this, tune ? 1.0 : 0.1);
        const auto& range = tune ? tuneRange : gainRange;
        slider->setValueRange (range.first, range.second, tune ? 1.0 : 0.1);
        // Over two octaves of tune, the plain drag would move a quarter tone a
        // pixel: a tune cell takes cents, the gain cells keep the plain drag.
        if (tune)
            slider->setFine (2.0);
    }
    // A reused slider may now serve another row, and the edit callbacks read the row from here.
    slider->row = row;
    slider->columnId = columnId;
    // Set silently, so that scrolling or refreshing the table does not count as an edit.
    if (row >= 0 && row < getNumRows())
        slider->setValue (valueOf (*shownRows[(size_t) row].second, columnId), juce::dontSendNotification);
    return slider;
}

double KVSampleEditor::valueOf (const KVSample& sample, int columnId) const
{
    return columnId == tuneColumn ? (double) sample.info.tune : (double) sample.info.gain;
}

void KVSampleEditor::sortOrderChanged (int columnId, bool forwards)
{
    sortColumnId = columnId;
    sortForwards = forwards;
    // Sorting keeps the selected samples selected, wherever their rows move.
    std::vector<KVSample*> selected;
    // The table remembers selected row numbers, not samples. The samples are therefore noted
    // before the sort and looked up again afterwards: one that moves from row 2 to row 5 stays
    // selected as row 5.
    for (int r = 0; r < getNumRows(); ++r)
        if (sampleTable->isRowSelected (r))
            selected.push_back (shownRows[(size_t) r].second);
    doSort();
    sampleTable->updateContent();
    juce::SparseSet<int> rows;
    // The range { r, r + 1 } excludes its end and so adds row r alone.
    for (int r = 0; r < getNumRows(); ++r)
        if (std::find (selected.begin(), selected.end(), shownRows[(size_t) r].second) != selected.end())
            rows.addRange ({ r, r + 1 });
    sampleTable->setSelectedRows (rows, juce::dontSendNotification);
    sampleTable->repaint();
}

void KVSampleEditor::doSort()
{
    // Without a chosen column the rows stay in the tuning bar's order.
    if (sortColumnId <= 0)
        return;
    // A stable sort keeps the earlier order among equal rows: sorting by string and then by pitch
    // leaves equal pitches in string order. filterList starts again from the full list, so there
    // the last column alone counts.
    std::stable_sort (shownRows.begin(), shownRows.end(),
                      [this] (const auto& a, const auto& b) { return sortSamples (a, b); });
}

bool KVSampleEditor::sortSamples (const std::pair<int, KVSample*>& a, const std::pair<int, KVSample*>& b) const
{
    if (sortColumnId < articulationColumn || sortColumnId > gainColumn)
        return false;
    const auto& x = a.second->info;
    const auto& y = b.second->info;
    // Strict in both directions; equal values give false, as std::stable_sort requires.
    auto before = [this] (auto p, auto q) { return sortForwards ? p < q : p > q; };
    switch (sortColumnId)
    {
        case articulationColumn: return before (x.groupName, y.groupName);
        case pitchColumn: return before (x.rootNote, y.rootNote);
        case stringColumn: return before (stringNumber (x.groupId), stringNumber (y.groupId));
        case fretColumn: return before (fretOf (x.groupId, x.rootNote), fretOf (y.groupId, y.rootNote));
        case velLayerColumn: return before (x.velLayer, y.velLayer);
        case cycleColumn: return before (x.cycleIndex, y.cycleIndex);
        case tuneColumn: return before (x.tune, y.tune);
        default: return before (x.gain, y.gain);
    }
}

// ---- filters -------------------------------------------------------------------

void KVSampleEditor::initArticulationBox()
{
    articulationFilter->clear (juce::dontSendNotification);
    articulationFilter->addItem ("All", 1);
    // Collects each band found among the enabled samples once, in order of first appearance. The
    // ids therefore depend on the samples: if bands 2 and 0 turn up in that order, they get ids 2
    // and 3. This is why filterList goes by the text and not by the id.
    std::vector<int> present;
    for (const auto* sample : tuningBar->tunableSamples)
    {
        const int a = articulationIndex (sample->info.groupId);
        if (a >= 0 && sample->info.isTuningEnabled && std::find (present.begin(), present.end(), a) == present.end())
            present.push_back (a);
    }
    int id = 2;
    for (int a : present)
        articulationFilter->addItem (KVLocalGroupUtility::articulationGroupNames_[(size_t) a], id++);
    // Silent, so filterTexts keeps its old entry until the caller clears it, as
    // changeListenerCallback does.
    articulationFilter->setSelectedId (1, juce::dontSendNotification);
}

void KVSampleEditor::filterList()
{
    // A filter that is empty or set to "All" lets each sample through.
    auto active = [this] (int i) {
        return filterTexts[i].isNotEmpty() && ! filterTexts[i].equalsIgnoreCase ("All");
    };
    const bool byString = active (0), byArticulation = active (1), byPitch = active (2);
    const int wantedString = leadingInt (filterTexts[0]);
    const auto articulation = filterTexts[1].toLowerCase();
    // A text other than these three gives -1, which no listed sample has, so the table would come
    // out empty. The words have to agree with articulationGroupNames_ apart from letter case.
    const int wantedArticulation = articulation == "sustain" ? 0 : articulation == "harmonic" ? 1
                                   : articulation == "palm mute" ? 2 : -1;
    // Takes the number between the brackets of noteText: "E1(40)" becomes "40".
    const auto bracketed = filterTexts[2].fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
    const int wantedNote = leadingInt (bracketed);

    shownRows.clear();
    const auto& samples = tuningBar->tunableSamples;
    for (int p = 0; p < (int) samples.size(); ++p)
    {
        auto* sample = samples[(size_t) p];
        const auto& info = sample->info;
        const int a = articulationIndex (info.groupId);
        if (a < 0)
            continue;   // groups of no known band (the common database's among them) are not edited here
        if (byString && stringNumber (info.groupId) != wantedString)
            continue;
        if (byArticulation && a != wantedArticulation)
            continue;
        if (byPitch && info.rootNote != wantedNote)
            continue;
        // p is the position in the full list. It stays with the sample through sorting and is what
        // links it to the complement lists.
        shownRows.emplace_back (p, sample);
    }
    doSort();
    sampleTable->updateContent();
    // The row numbers now mean other samples, so an old selection would lead edits to the wrong
    // ones.
    sampleTable->deselectAllRows();
    sampleTable->repaint();
}

void KVSampleEditor::comboBoxChanged (juce::ComboBox* box)
{
    const int i = box == stringFilter.get() ? 0 : box == articulationFilter.get() ? 1 : box == pitchFilter.get() ? 2 : -1;
    if (i < 0)
        return;
    filterTexts.set (i, box->getText());
    filterList();
}

void KVSampleEditor::buttonClicked (juce::Button* button)
{
    if (button == selectAllButton.get())
    {
        // With no rows the last index would be -1.
        if (getNumRows() > 0)
            sampleTable->selectRangeOfRows (0, getNumRows() - 1);
    }
    else if (button == deselectAllButton.get())
        sampleTable->deselectAllRows();
}

void KVSampleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != tuningBar.get())
        return;
    // shownRows holds plain pointers taken from the bar's list, so it has to be filled again when
    // the bar reports a change. The articulation box goes back to "All" first and its text is
    // cleared to match; the string and pitch filters stay in force.
    initArticulationBox();
    filterTexts.set (1, {});
    filterList();
    sampleTable->updateContent();
}

bool KVSampleEditor::selectSample (const KVSample* sample)
{
    // Searches the shown rows, so a sample hidden by a filter is not found and the result is
    // false.
    for (int r = 0; r < getNumRows(); ++r)
        if (shownRows[(size_t) r].second == sample)
        {
            sampleTable->selectRow (r, false, true);
            return true;
        }
    return false;
}

// ---- editing -------------------------------------------------------------------

void KVSampleEditor::recordMouseDownValues (int row, int columnId)
{
    // Keeps the values that the other selected rows had at the start of the gesture. dragDelta is
    // the whole change since then, so it must be added to these: from 10, deltas of 1 and then 3
    // give 13, whereas adding to the current value would give 14. The dragged row is left out
    // because it takes its value from the slider.
    mouseDownValues.clear();
    for (int r = 0; r < getNumRows(); ++r)
        if (r != row && sampleTable->isRowSelected (r))
            mouseDownValues.emplace_back (r, valueOf (*shownRows[(size_t) r].second, columnId));
}

void KVSampleEditor::sliderDragStarted (juce::Slider* s)
{
    if (auto* slider = dynamic_cast<RowTextSlider*> (s))
    {
        // A typed value has already replaced the shown one: its start is the sample's own value.
        slider->gestureStartValue = slider->row < getNumRows()
                                        ? valueOf (*shownRows[(size_t) slider->row].second, slider->columnId)
                                        : slider->getValue();
        recordMouseDownValues (slider->row, slider->columnId);
    }
}

void KVSampleEditor::sliderDragEnded (juce::Slider*)
{
    // Old start values must not leak into the next change, whose rows may be others.
    mouseDownValues.clear();
}

void KVSampleEditor::sliderValueChanged (juce::Slider* s)
{
    auto* slider = dynamic_cast<RowTextSlider*> (s);
    if (slider == nullptr)
        return;
    const int row = slider->row, column = slider->columnId;
    if (row < 0 || row >= getNumRows())
        return;

    // The other selected rows follow only if the edited row is itself selected.
    if (sampleTable->isRowSelected (row))
    {
        const double step = slider->getInterval();
        // The change the gesture asked for, not what the dragged row took: a
        // row stopped at its end does not hold the others back.
        const double d = slider->dragDelta;
        // Rounds the change to whole steps: with a gain step of 0.1, a change of 0.26 becomes 0.3.
        // A step of practically zero skips the division.
        const double s2 = step < 1e-14 ? d : std::round (d / step) * step;   // std::round: half away from zero
        const auto& range = column == tuneColumn ? tuneRange : gainRange;
        auto clamp = [&range] (double v) { return juce::jlimit (range.first, range.second, v); };
        // Without recorded start values the change is added to what the other selected rows hold
        // now.
        if (mouseDownValues.empty())
        {
            for (int r = 0; r < getNumRows(); ++r)
                if (r != row && sampleTable->isRowSelected (r))
                    setSampleInfo (clamp (valueOf (*shownRows[(size_t) r].second, column) + s2), r, column);
        }
        else
            for (const auto& [r, v] : mouseDownValues)
                setSampleInfo (clamp (v + s2), r, column);
    }
    // The edited row takes the slider's own value, which the slider keeps within its range.
    setSampleInfo (slider->getValue(), row, column);

    // Runs for the first edit after a save. The flag is cleared before the tuning bar renews the
    // name it displays.
    if (paramList != nullptr && paramList->tuneSaved)
    {
        paramList->tuneSaved = false;
        tuningBar->updateDisplayedPresetName();
    }
}

void KVSampleEditor::setSampleInfo (double value, int row, int columnId)
{
    if (row < 0 || row >= getNumRows())
        return;
    const int p = shownRows[(size_t) row].first;
    // The voices read these aligned 32-bit fields once at a note's start
    // (tune) or per frame (gain); a store lands whole, as a tuning file's do.
    auto apply = [value, columnId] (KVSample& sample) {
        if (columnId == gainColumn)
            sample.info.gain = (float) value;
        else
            sample.info.tune = (int) value;   // toward zero
    };
    apply (*shownRows[(size_t) row].second);
    // A complement database that holds fewer samples has nothing at this position.
    for (auto& list : complementSamples)
        if (p >= 0 && p < (int) list.size() && list[(size_t) p] != nullptr)
            apply (*list[(size_t) p]);

    // A row out of view has no cell to update. The silent set matters, since a notification would
    // call sliderValueChanged again from within an edit.
    if (auto* cell = dynamic_cast<RowTextSlider*> (sampleTable->getCellOnScreen (columnId, row)))
        cell->setValue (value, juce::dontSendNotification);
}

void KVSampleEditor::editRow (int row, int columnId, double value)
{
    auto* slider = dynamic_cast<RowTextSlider*> (sampleTable->getCellOnScreen (columnId, row));
    std::unique_ptr<RowTextSlider> offScreen;
    // A row out of view has no slider, so a temporary one is made and freed on return. In a column
    // other than tune or gain there is none to make, and the call does nothing.
    if (slider == nullptr)
    {
        offScreen.reset (static_cast<RowTextSlider*> (refreshComponentForCell (row, columnId, false, nullptr)));
        slider = offScreen.get();
    }
    if (slider == nullptr)
        return;
    // Goes through the same steps as a drag. The start has to come first, since it records the old
    // values: from 5 to 8 gives a dragDelta of 3, and the other selected rows also move by 3 if
    // this row is selected.
    sliderDragStarted (slider);
    slider->dragDelta = value - slider->gestureStartValue;
    // Silent, so that the direct call below is the one that applies the edit.
    slider->setValue (value, juce::dontSendNotification);
    sliderValueChanged (slider);
    sliderDragEnded (slider);
}
