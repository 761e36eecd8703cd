#pragma once

#include "ui/foundation/FXImageButton.h"
#include "ui/foundation/KVDStateButton.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVTableListBoxModel.h"
#include "ui/foundation/KVTableListBoxV1.h"
#include "ui/foundation/WhiteComponent.h"
#include "ui/pages/settings/SamplesComponent.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class KNGParameterList;
class KVInstrument;
class KVSample;

/** The sample editor: one table row per tunable sample of the loaded
    database (articulation, pitch, string, fret, velocity layer, take, and the
    tune in cents and the gain as drag-and-type cells), filters by string,
    articulation and pitch, and the tuning-file bar above.

    An edit changes the sample at once (the voices read the tune when a note
    starts, the gain on every frame) and the matching sample of every
    complement database. A drag or a typed value on a selected row moves every
    selected row by the same step from where it started, each held in range.
    The first edit marks the tuning unsaved. Message thread only. */
class KVSampleEditor : public WhiteComponent,
                       public juce::Button::Listener,
                       public KVTableListBoxModel,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::ChangeListener
{
public:
    enum Column { articulationColumn = 1, pitchColumn, stringColumn, fretColumn, velLayerColumn, cycleColumn,
                  tuneColumn, gainColumn };
    static constexpr int panelWidth = 916;
    static constexpr int panelHeight = 792;

    /** A null source reads the process-wide sample pool. */
    KVSampleEditor (juce::Component* parent, KNGParameterList* list, KVInstrument* instrument,
                    SamplesComponent::SampleSource source = nullptr);
    ~KVSampleEditor() override;

    // What a sample's group id and root note stand for on the guitar.
    /** 0 sustain (groups 79..84), 1 harmonic (50..55), 2 palm mute (62..67), -1 otherwise. */
    static int articulationIndex (int groupId);
    /** 1 (the highest) to 6 (the lowest), -1 outside the known groups. */
    static int stringNumber (int groupId);
    /** The fret a sample is played at; harmonics by their interval over the open string; -1 when unknown. */
    static int fretOf (int groupId, int rootNote);
    static int harmonicFret (int interval);
    /** The pitch filter's and table's note name, e.g. "E1(40)". */
    static juce::String noteText (int note);
    /** The text of a cell of columns 1 to 6. */
    static juce::String cellText (const KVSample& sample, int columnId);

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void onRowDoubleClicked (int) override {}

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void initArticulationBox();
    void filterList();
    void doSort();
    bool sortSamples (const std::pair<int, KVSample*>& a, const std::pair<int, KVSample*>& b) const;
    void recordMouseDownValues (int row, int columnId);
    /** Stores a tune (column 7, truncated to whole cents) or gain (column 8) in
        the row's sample and the samples at its position in the complement
        databases, and shows it in the row's cell when the row is on screen. */
    void setSampleInfo (double value, int row, int columnId);
    /** Selects the row of a sample alone and scrolls to it; false when it is not shown. */
    bool selectSample (const KVSample* sample);

    /** One edit gesture on a row, as a cell slider makes it: start, the value, end. */
    void editRow (int row, int columnId, double value);

    KVTableListBoxV1& getTable() { return *sampleTable; }
    SamplesComponent& getTuningBar() { return *tuningBar; }
    KVSimpleComboBox& getStringFilter() { return *stringFilter; }
    KVSimpleComboBox& getArticulationFilter() { return *articulationFilter; }
    KVSimpleComboBox& getPitchFilter() { return *pitchFilter; }
    juce::Button& getSelectAllButton() { return *selectAllButton; }
    juce::Button& getDeselectAllButton() { return *deselectAllButton; }
    const std::vector<std::pair<int, KVSample*>>& getShownRows() const { return shownRows; }
    int getNumComplements() const { return numComplements; }

private:
    double valueOf (const KVSample& sample, int columnId) const;
    void layOutCaptions();

    KNGParameterList* paramList;
    KVInstrument* instrument;
    std::unique_ptr<KVTableListBoxV1> sampleTable;
    std::unique_ptr<SamplesComponent> tuningBar;
    std::unique_ptr<KVSimpleComboBox> stringFilter, articulationFilter, pitchFilter;
    std::unique_ptr<KVDStateButton> selectAllButton, deselectAllButton;
    std::unique_ptr<FXImageButton> titleIcon;
    std::vector<std::vector<KVSample*>> complementSamples;
    // A take may be recorded a few frets away from the note it plays and
    // tuned there: the cell edits an octave either way, so every take shows
    // its own tune and a nudge moves each selected take by the whole nudge.
    const std::pair<double, double> tuneRange { -1200.0, 1200.0 };
    const std::pair<double, double> gainRange { 0.0, 2.0 };
    std::vector<std::pair<int, KVSample*>> shownRows;
    juce::StringArray filterTexts { "", "", "" };
    int numComplements = 0;
    std::vector<std::pair<int, double>> mouseDownValues;
    int sortColumnId = 0;
    bool sortForwards = true;
    const std::array<float, 7> columnProportions { 0.1814f, 0.12442f, 0.107f, 0.10116f, 0.1174f, 0.1058f, 0.115f };
    const juce::StringArray filterCaptions { "String", "Articulation", "Pitch" };
    std::array<juce::Rectangle<int>, 3> captionBounds;
};
