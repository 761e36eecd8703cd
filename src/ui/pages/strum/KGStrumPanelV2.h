#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXLabel.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVExportClickButton.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVMIDIClickButton.h"
#include "ui/foundation/KVPopUpClickButtonV1.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/strum/KVFieldPopUpButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class KNGParameterList;
class KVChordMap;
class KVChordV1;
class KVPluginController;
class KVPluginExtAPI;
class KVSequencer;
class KVStrumSEQMap;
class Kgrt3AudioProcessorEditor;
class KVChordFileLoadWindowV1;
class KVChordFileSaveWindowV1;
class KVSEQPatternLoadWindowV1;
class KVSEQPatternSaveWindowV1;

/** The strum page (1250 x 290): the strummer's settings on the left, the 24
    chord slots with the chord map in the middle, the strum-pattern grid with
    its eight patterns, transport, tempo and files on the right. It changes the
    instrument only through parameters, the controller's queues and the
    sequencer's pattern hand-over. Message thread only. */
class KGStrumPanelV2 : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::ComboBox::Listener
{
public:
    static constexpr int pageWidth = 1250;
    static constexpr int pageHeight = 290;
    static constexpr int numChordSlots = 24;
    static constexpr int numPatterns = 8;

    static const juce::StringArray chordPageNames_;
    static const juce::StringArray patternTips_;

    KGStrumPanelV2 (juce::Image background, KVPluginExtAPI* api, KNGParameterList* list,
                    KVPluginController* controller, Kgrt3AudioProcessorEditor* editor,
                    std::atomic<KVChordV1*>& currentChord, KVSequencer& sequencer, const int* openStringNotes);
    ~KGStrumPanelV2() override;

    /** Where chord slot i (0..23) stands; slots i and i + 12 share a place. */
    static juce::Point<int> slotPosition (int slot);
    /** The tooltip of chord slot i (0..23). */
    static juce::String slotTooltip (int slot);

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void chordModeChanged();
    void chordPageChanged();
    void adsrStateChanged();
    void patternChanged();
    void seqSyncChanged();
    /** Completions of the save dialogs: a result above 0 means the file was written. */
    static void chordSaved (int result, KGStrumPanelV2* page);
    static void patternSaved (int result, KGStrumPanelV2* page);

    /** The controller's refresh flags that concern this page: 0 the host tempo
        (shown while synced), 5 the playing step, 19 a pattern loaded elsewhere.
        Others are ignored. */
    void applyGuiFlag (int flag);

    /** Shows the riff page after a pattern became the riff (the editor connects it). */
    std::function<void()> showRiffPage;
    /** Asks a yes/no question; the answer is true only for Yes. Closing the box answers No. */
    std::function<void (const juce::String& question, std::function<void (bool)> answer)> askQuestion;

    // The widgets (owned by the page); tests reach them directly.
    juce::Image background;
    std::unique_ptr<KVChordFileLoadWindowV1> chordLoadWindow;      // built on first use
    std::unique_ptr<KVSEQPatternLoadWindowV1> patternLoadWindow;   // built on first use
    std::unique_ptr<KVChordFileSaveWindowV1> chordSaveWindow;
    std::unique_ptr<KVSEQPatternSaveWindowV1> patternSaveWindow;
    std::unique_ptr<FXStateButton> strumModeButton, strumTimeModeButton, adsrModeButton;
    std::unique_ptr<KVKnob> strumTimeKnob, bodyResKnob, muteDepthKnob, strokeVolKnob, humStrumTimeAllKnob,
        humStrumTimeEachKnob, humStrumVelKnob;
    std::unique_ptr<KVTextSlider> strumTimeText, bodyResText, muteDepthText, strokeVolText, humStrumTimeAllText,
        humStrumTimeEachText, humStrumVelText;
    KVChordMap* chordMap = nullptr;   // owned by chordMapViewport
    std::unique_ptr<KVRadioButtonManager> chordSlotGroup, chordMapPageGroup;
    juce::OwnedArray<KVRadioButton> chordSlotButtons;
    juce::OwnedArray<KVRadioButton> chordMapPageButtons;
    juce::OwnedArray<KVFieldPopUpButton> chordRootButtons, chordTypeButtons, chordPosButtons;
    std::unique_ptr<KVPopUpIndexButton> detectBassButton, detectTrebleButton;
    std::unique_ptr<juce::ImageComponent> detectBackground;
    std::unique_ptr<FXStateButton> chordModeButton;
    std::unique_ptr<FXComboBox> transposeBox;
    std::unique_ptr<FXClickButton> chordLoadButton, chordSaveButton;
    std::unique_ptr<KVIndexButton> chordPageButton;
    std::unique_ptr<FXLabel> patternNumberLabel, noteInfoLabel, patternNameLabel, patternInfoLabel;
    juce::OwnedArray<KVMIDIClickButton> strumNoteButtons;
    std::unique_ptr<KVStrumSEQMap> patternGrid;
    std::unique_ptr<KVRadioButtonManager> patternGroup;
    juce::OwnedArray<KVRadioButton> patternButtons;
    std::unique_ptr<KVExportClickButton> exportButton;
    std::unique_ptr<FXClickButton> loadPatternButton, savePatternButton, prevPatternButton, nextPatternButton;
    std::unique_ptr<FXStateButton> seqPlayButton, seqSyncButton;
    std::unique_ptr<FXClickButton> seqToRiffButton;
    std::unique_ptr<juce::ImageComponent> tempoIcon, defaultVelocityIcon;
    std::unique_ptr<KVTextSlider> bpmText;
    std::unique_ptr<FXClickButton> newPatternButton;
    std::unique_ptr<KVPopUpClickButtonV1> copyPatternButton;
    std::unique_ptr<KVTextSlider> defaultVelocityText;
    std::unique_ptr<KVKnob> swingKnob, quantizeKnob, timeSignatureKnob;
    std::unique_ptr<KVTextSlider> swingText;
    std::unique_ptr<FXComboBox> quantizeBox, timeSignatureBox;
    std::unique_ptr<juce::Viewport> chordMapViewport;

private:
    void buildStrummer();
    void buildChordSection (std::atomic<KVChordV1*>& currentChord, const int* openStringNotes);
    void buildPatternSection();
    void buildPatternSettings();
    KVKnob* addKnob (std::unique_ptr<KVKnob>& knob, int id, double interval, const juce::String& tip, bool shown);
    KVTextSlider* addValueField (std::unique_ptr<KVTextSlider>& field, int id, double interval, const juce::String& tip,
                                 const juce::String& label, const juce::String& unit, bool shown);
    FXStateButton* addToggle (std::unique_ptr<FXStateButton>& button, int id, const juce::String& picture,
                              const juce::String& tip);
    FXClickButton* addClickButton (std::unique_ptr<FXClickButton>& button, const juce::String& picture,
                                   const juce::String& tip);
    FXComboBox* addCombo (std::unique_ptr<FXComboBox>& box, int id, const juce::String* items, int count,
                          const juce::String& tip);

    bool handleChordButton (juce::Button*);
    bool handlePatternButton (juce::Button*);
    bool handleChordChange (juce::ChangeBroadcaster*);
    bool handlePatternChange (juce::ChangeBroadcaster*);

    void setFromGUI (int id, float value, juce::Component* source);
    int currentSlot() const;
    int currentPatternIndex() const;
    bool isDetectMode() const;
    void refreshChordMap();
    void resizeGrid();
    void markPatternUnsaved();
    void applyChordMapEdit();
    void copyPattern (int from);
    void clearPattern();
    void stepPatternFile (bool forwards);
    void convertPatternToRiff();
    void postCtrlMsg (int type);
    void askBeforeLosing (bool unsaved, const juce::String& question, std::function<void()> proceed);
    void showChordLibrary();
    void showPatternLibrary();
    void openChordSaveDialog();
    void openPatternSaveDialog();
    /** The sequencer takes the saved pattern's grid and tempo (sync off). */
    void adoptPatternSettings();

    KVPluginExtAPI* extAPI;
    KNGParameterList* paramList;
    KVPluginController* controller;
    Kgrt3AudioProcessorEditor* editor;   // not used directly: showRiffPage carries the editor's part
    KVSequencer& sequencer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGStrumPanelV2)
};
