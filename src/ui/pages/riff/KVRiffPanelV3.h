#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/riff/KVRiffMapV2.h"
#include "ui/pages/riff/KVRiffViewerV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KVRiff;
class KVRiffer;
class KVPluginExtAPI;
class KVPluginController;
class KNGParameterList;
class Kgrt3AudioProcessorEditor;
class KVBendMap;
class KVRiffDicePanelV3;
class KVRiffCommandBar;
class KVRiffNoteInspector;
class KVRiffLoadWindowV1;
class KVRiffSaveWindowV1;

/** The riff page: the riff grid in its scrolling view, the edit and tool
    buttons, the quantize box and the measure buttons that jump through a
    long riff four measures at a time. Message thread only. */
class KVRiffPanelV3 : public juce::Component, private juce::ChangeListener, private juce::Slider::Listener
{
public:
    static constexpr int maxMeasureButtons = 17;
    static constexpr int numToolButtons = 6;
    /** The grid tool of each tool button, in the buttons' order. */
    static const int toolOfButton[numToolButtons];

    KVRiffPanelV3 (KVRiffer& riffer, KVPluginExtAPI* api, KNGParameterList* list, KVPluginController* controller,
                   Kgrt3AudioProcessorEditor* editor);
    ~KVRiffPanelV3() override;

    /** The x of every measure button shown for a riff of that many measures
        (none up to four measures; one per four measures, at most sixteen). */
    static std::vector<int> measureButtonXs (int measures);
    /** Moves and stretches every note from one quantize to another so that it
        keeps its place and length in time (a length never drops below one step). */
    static void rescaleNotes (KVRiff& riff, int stringCount, int fromQuantize, int toQuantize);

    /** The riff was replaced or its length or grid changed: re-reads it. */
    void riffChanged();
    void onNumMeasuresChanged();
    /** Sets the riff's quantize; preserve keeps the notes' durations in time (one undo step). */
    void changeQuantize (int quantize, bool preserve);
    /** Sets the riff's length (1 to 64 measures) as one undo step; notes past the end stay but are not shown. */
    void changeMeasures (int measures);
    void changeTimeSignature (int index);

    enum FileOperation { newRiff = 1, loadRiff, saveRiff, saveRiffAs, importMidi, exportMidi };
    /** New, Load (the library), Save, Save As (the save dialog), Import and
        Export MIDI; New and Load ask before an unsaved riff is dropped. */
    void fileOperation (int operation);
    /** Writes the riff to its own file; a failed write is reported and leaves the riff unsaved. */
    bool saveToFile (const juce::File& file);
    /** Reads a riff file; a file that cannot be read is reported and leaves the riff as it was. */
    bool loadFromFile (const juce::File& file);

    /** Tells the user why a file command failed (title, message). */
    std::function<void (const juce::String&, const juce::String&)> reportFailure;
    /** Asks whether unsaved changes may be dropped; answers through the callback (closing the box is No). */
    std::function<void (std::function<void (bool)>)> confirmDiscard;

    /** Rebuilds the riff from a MIDI file (.mid or .midi) unless the riff is
        playing; the imported riff counts as saved. False when nothing changed. */
    bool importMidiFile (const juce::File& file);
    /** Writes the riff as a MIDI file. The target is replaced in one step
        (written beside it first), so a failed export leaves it as it was;
        a failure is reported. */
    bool exportMidiTo (const juce::File& target);
    /** The frets a strum note strums: per string, the fret of the note that
        begins exactly at the strum's step, or -1 (none, or one that began earlier). */
    static std::array<int32_t, 6> strumFrets (const KVRiff& riff, const KVRiffNote& strum, int stringCount);
    /** Auditions a strum-lane note the grid played: the strummer strums its
        chord with the note's direction, palm mute, velocity and strum time.
        Nothing happens without a note or while the strummer still runs. */
    void onRiffStrumClicked (KVRiffNote* note);

    KVRiffCommandBar& getCommands() { return *commands; }
    KVRiffNoteInspector& getInspector() { return *inspector; }
    juce::Label& getNameLabel() { return nameLabel; }

    /** The save dialog's completion: a result above 0 means the riff file was written. */
    static void riffSaved (int result, KVRiffPanelV3* page);
    /** Builds a new save dialog for the edited riff (replacing the last one). */
    KVRiffSaveWindowV1& makeSaveDialog();
    KVRiffSaveWindowV1* getSaveDialog() { return riffSaveWindow.get(); }
    KVRiffLoadWindowV1* getLoadWindow() { return riffLoadWindow.get(); }

    KVRiffMapV2& getGrid() { return *grid; }
    KVRiffViewerV2& getViewer() { return *riffViewer; }
    juce::Viewport& getViewport() { return riffViewer->getViewport(); }
    juce::Button& getMeasureButton (int i) { return *measureButtons[i]; }
    juce::ComboBox& getQuantizeBox() { return quantizeBox; }
    juce::ComboBox& getTimeSignatureBox() { return timeSignatureBox; }
    juce::Slider& getMeasuresSlider() { return measuresSlider; }
    juce::Button& getToolButton (int i) { return *toolButtons[i]; }
    juce::Button& getEditButton() { return editButton; }
    juce::Button& getLegatoButton() { return legatoButton; }
    juce::Button& getRestrictButton() { return restrictButton; }

    // The riff generator and the bend editor, floating windows of the page.
    /** Opens the dice window, or brings the open one to the front at its place. */
    void openDicePanel();
    /** Opens a fresh bend editor on the first selected string note. */
    void openBendMap();
    KVRiffDicePanelV3* getDicePanel() const { return dicePanel; }
    KVBendMap* getBendMap() const { return bendMap; }
    juce::Button& getDiceButton() { return *diceButton; }
    juce::Button& getBendEditorButton();
    /** The note's bend type was changed elsewhere: the bend editor shows the new curve. */
    void bendTypeChanged();
    /** The controller's refresh: the riff plays on (follow it), was replaced (re-read it) or its display settings changed. */
    void applyGuiFlag (int flag);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    /** Coming back to the page keeps its selection and view; a riff that
        another page (a conversion) changed while this one was hidden is re-read. */
    void visibilityChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void quantizeChosen();
    void updateToolButtons();

    void initRiffTools();
    void layoutRiffTools();
    void followSelectionInBendMap();
    void closeRiffTools();
    void placePopup (juce::Component& popup, juce::Point<int> offset);

    void afterConfirm (std::function<void()> action);
    void buildCommands (KVPluginExtAPI* api);
    void buildInspector();
    void chooseMidiFile (bool forExport);
    void showRiffLibrary();
    void openSaveDialog();
    bool isSynced() const;
    /** Same header the page shows and same notes. */
    static bool sameRiff (const KVRiff& a, const KVRiff& b);
    /** Every selected note is still a note of the edited riff. */
    bool selectionInRiff() const;

    KVRiffer& riffer;
    KVPluginExtAPI* pluginApi;
    KNGParameterList* list;
    KVPluginController* controller;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<KVRiffViewerV2> riffViewer;
    KVRiffMapV2* grid = nullptr;   // inside riffViewer
    juce::Label nameLabel;
    FXClickButton editButton { nullptr, KVPictures::get ("riffEditButton"), KVPictures::get ("hoverVeil") };
    FXClickButton legatoButton { nullptr, KVPictures::get ("riffLegatoButton"), KVPictures::get ("hoverVeil") };
    FXClickButton restrictButton { nullptr, KVPictures::get ("riffRestrictButton"), KVPictures::get ("hoverVeil") };
    juce::OwnedArray<KVSimpleStateButton> toolButtons;
    FXComboBox quantizeBox { nullptr, KVPictures::get ("strumCombo"), nullptr, -1 };
    FXComboBox timeSignatureBox { nullptr, KVPictures::get ("strumCombo"), nullptr, -1 };
    KVTextSlider measuresSlider { this, KVPictures::get ("riffMeasuresField"), nullptr, -1, 1.0 };
    bool measuresDragging = false;
    juce::Image backgroundImage = KVPictures::get ("riffPageBackground");
    juce::Image separatorImage = KVPictures::get ("riffSeparator");
    KVRadioButtonManager measureButtonGroup;
    juce::OwnedArray<KVRadioButton> measureButtons;
    int measurePageCount = 0;
    std::unique_ptr<FXClickButton> diceButton;
    KVRiffDicePanelV3* dicePanel = nullptr;   // owned; a desktop window while it exists
    KVBendMap* bendMap = nullptr;             // owned; a desktop window while it exists
    std::unique_ptr<KVRiffCommandBar> commands;
    std::unique_ptr<KVRiffNoteInspector> inspector;
    std::unique_ptr<KVRiffLoadWindowV1> riffLoadWindow;   // built on first use, then only shown and hidden
    std::unique_ptr<KVRiffSaveWindowV1> riffSaveWindow;   // rebuilt by every Save As
    std::unique_ptr<KVRiff> riffWhenHidden;   // what the page showed when it was last hidden
};
