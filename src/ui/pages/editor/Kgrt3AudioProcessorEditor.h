#pragma once

#include "params/KVAutomationControl.h"
#include "plugin/LocalPluginController.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVLabel.h"
#include "ui/foundation/KVPopupImageIndexButton.h"
#include "ui/foundation/KVSpinner.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/foundation/KVTooltipWindow.h"
#include "ui/foundation/KVTuner.h"
#include "ui/pages/editor/KVFretTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class Kgrt3AudioProcessor;
class KNGParameterList;
class KNGFretBoard;
class KNGMainPanel;
class KVPick;
class KVSettingsPanelV1;
class KVSampleEditorWindowV1;
class PresetComponent;

/** The plug-in's window, 1250 x 580: a fixed header (page buttons, database
    choice, the guitar with its tuners, strings, fret board and pick, the pick
    accentuation controls) over one of the lower pages, each made the first
    time it is shown; the amplifier page covers the whole window. */
class Kgrt3AudioProcessorEditor final : public juce::AudioProcessorEditor,
                                        public juce::ChangeListener,
                                        public juce::Button::Listener,
                                        public juce::Slider::Listener,
                                        public KVAutomationControl,
                                        public KGPageActions
{
public:
    static constexpr int editorWidth = 1250;
    static constexpr int editorHeight = 580;
    enum PageButton { mainButton, strumButton, riffButton, tabButton, ampButton, fxButton, settingsButton, editorButton,
                      numPageButtons };

    static constexpr const int* fretXL_ = KVFretTables::xLeft;
    static constexpr const int* fretXR_ = KVFretTables::xRight;
    static const juce::Rectangle<int> fretBoardBound_;
    static constexpr int strManX_[6] = { 1117, 1117, 1117, 1117, 1117, 1117 };
    static constexpr int strManY_[6] = { 173, 186, 199, 213, 226, 239 };
    static const juce::StringArray tunerTexts1_;
    static const juce::StringArray tunerTexts2_;

    explicit Kgrt3AudioProcessorEditor (Kgrt3AudioProcessor& processor);
    ~Kgrt3AudioProcessorEditor() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    /** The strum mode changed: the pick shows in it, and the keyboard's tooltips follow. */
    void update() override;

    // KGPageActions: the controller's 100 ms refresh.
    void applyGuiFlag (int flag) override;
    void refreshWidgets() override;

    /** A database load started: show the spinner and take no input until it ends. */
    void showLoading();
    bool isShowingLoading() const { return spinner.isVisible(); }

    /** The page names a host or the page buttons choose from. */
    static juce::StringArray pageNames();
    /** Shows a page by name as its button does; false when there is no such page. */
    bool showPage (const juce::String& name);

    void initStrumPanel();
    void initTabPanel();
    /** Brings up a page as a click on its button would (for pages that hand work on). */
    void clickPageButton (int button);
    void initAmpPanel();
    void initFXPanel();
    void initRiffPanel();
    void initMainPanel();

    /** The tuner read-outs for tuner i at value v. */
    static juce::String tunerText1 (int tuner, int value);
    static juce::String tunerText2 (int tuner, int value);
    /** Places and shows the manual-string marker for string s, or hides it for -1. */
    void placeStringMarker (int s);

    KNGFretBoard* getFretBoard() { return fretBoard.get(); }
    KNGMainPanel* getMainPanel() { return mainPage.get(); }
    juce::Component* getCurrentPage() { return currentPage; }
    juce::Button& getPageButton (PageButton b) { return *pageButtons[(size_t) b]; }
    KVPick& getPick() { return *pick; }
    KVPopupImageIndexButton& getDatabaseSelector() { return *databaseSelector; }
    juce::OwnedArray<KVTuner>& getTuners() { return tuners; }
    KVLabel& getReadout (int i) { return i == 0 ? *readout1 : *readout2; }
    juce::ImageComponent& getStringMarker() { return *stringMarker; }
    /** The pick accentuation ratio (0) and its humanisation (1). */
    KVKnob& getAccentKnob (int i) { return i == 0 ? *accentRatioKnob : *accentHumanKnob; }
    KVTextSlider& getAccentField (int i) { return i == 0 ? *accentRatioSlider : *accentHumanSlider; }

    /** The instrument preset bar. */
    PresetComponent& getPresetBar() { return *presetBar; }
    /** Opens the settings window (on the desktop, or inside the editor for a
        snapshot), or closes it with a fade; null while it is closed. */
    void openSettings (bool onDesktop);
    void closeSettings (bool fade);
    KVSettingsPanelV1* getSettingsWindow() { return settingsWindow.get(); }
    /** The tooltip window: disabled while the Display page's switch has tips off. */
    KVTooltipWindow& getTooltipWindow() { return tooltipWindow; }
    /** Opens the sample editor's window (on the desktop, or its panel inside
        the editor for a snapshot); closing asks while edits are unsaved. */
    void openSampleEditor (bool onDesktop);
    void closeSampleEditor();
    KVSampleEditorWindowV1* getSampleEditorWindow() { return sampleEditorWindow.get(); }

    /** The pages by name as created so far (null until first shown). */
    juce::Component* findPage (const juce::String& name);

private:
    void switchToPage (int button);
    void showTunerReadouts (KVTuner& tuner);
    void selectCurrentDatabase();
    juce::Image composeBoardImage() const;
    juce::Image composeLowerHalf() const;
    void addLowerPage (juce::Component& page);
    std::unique_ptr<juce::Component> makeEmptyPage (const juce::String& name, const juce::String& picture) const;

    Kgrt3AudioProcessor& processor;
    KNGParameterList& list;
    juce::Image background1, background2;
    std::unique_ptr<juce::ImageComponent> headerStrip;
    std::array<std::unique_ptr<KVStateButton>, numPageButtons> pageButtons;
    std::unique_ptr<KVPopupImageIndexButton> databaseSelector;
    std::unique_ptr<KNGMainPanel> mainPage;
    std::unique_ptr<juce::Component> strumPage, riffPage, tabPage, ampPage, fxPage;
    juce::Component* currentPage = nullptr;
    juce::Component* pageBeingHidden = nullptr;
    std::unique_ptr<KNGFretBoard> fretBoard;
    juce::OwnedArray<KVTuner> tuners;
    std::unique_ptr<KVLabel> readout1, readout2;
    std::unique_ptr<juce::ImageComponent> headstock;
    std::unique_ptr<KVPick> pick;
    std::unique_ptr<juce::ImageComponent> stringMarker;
    std::unique_ptr<KVKnob> accentRatioKnob, accentHumanKnob;
    std::unique_ptr<KVTextSlider> accentRatioSlider, accentHumanSlider;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<KVSettingsPanelV1> settingsWindow;
    std::unique_ptr<KVSampleEditorWindowV1> sampleEditorWindow;
    std::unique_ptr<juce::Component> midiLearnPanel;
    bool sampleEditorAfterLoad = false;   // a snapshot of the sample editor waits for the database   // a snapshot's learning window, inside the editor
    KVSpinner spinner;
    juce::ComponentAnimator& animator;
    KVTooltipWindow tooltipWindow;
};
