#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class FXClickButton;
class FXComboBox;
class FXStateButton;
class KNGParameterList;
class KVExportClickButton;
class KVPluginController;
class KVPluginExtAPI;
class KVPopUpClickButtonV1;
class KVTabPlayer;
class KVTabViewer;
class KVTextSlider;
struct KVTabSong;

/** The tab page: plays Guitar Pro songs through the processor's tab player.
    The score viewer fills the upper part; the bottom row holds the humanise
    read-outs, the track box, export, Load and Reload, the transport and
    navigation buttons, the loop, host-playback and sync toggles, the two
    conversions of the current measure and the strum read-outs.

    Transport and navigation go to the audio thread as control messages;
    toggles and read-outs set their parameters; loads run here, on the
    message thread, only while the player is stopped. */
class KVTabPanelV1 : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public juce::Slider::Listener
{
public:
    static constexpr int rowOffset = 35;   // the control row lies this far above the page's bottom

    KVTabPanelV1 (juce::Image background, KVTabPlayer& player, KVPluginExtAPI* api, KNGParameterList* list,
                  KVPluginController* controller, juce::AudioProcessorEditor* editor);
    ~KVTabPanelV1() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Refills the track box from the loaded song. */
    void updateTabTrackBox();
    /** Shows above the score why the chosen track cannot play, or which of its notes stay silent. */
    void updateNotice();

    /** The controller's song-loaded refresh: header texts, buttons, track box. */
    void songLoaded();
    /** The controller's cursor refresh: the score follows the player. */
    void cursorMoved();

    /** Loads a file chosen for Load: on success the song's folder becomes the
        next start folder; on failure the user is told and nothing changes. */
    bool loadChosenFile (const juce::File& file);
    /** Loads the last loaded file again, keeping track and measure where it can. */
    bool reload();
    /** Where the Load dialog starts: the folder last used, else the product's tab folder. */
    static juce::File startFolderForLoad();
    /** Which tracks of a song the player can play, one entry per track. */
    static std::vector<bool> playableTracks (const KVTabSong& song);

    // Set by the editor: bring up the riff page after To Riff (the riff page
    // re-reads its riff), and the strum page after To Pattern.
    std::function<void()> showRiffPage;
    std::function<void()> showStrumPage;
    /** Tells the user that a file could not be loaded (title, message); a white alert box by default. */
    std::function<void (const juce::String&, const juce::String&)> reportLoadFailure;

    KVTabViewer& getViewer() { return *viewer; }
    FXComboBox& getTrackBox() { return *trackBox; }
    FXStateButton& getPlayButton() { return *playButton; }
    FXClickButton& getToRiffButton() { return *toRiffButton; }
    KVPopUpClickButtonV1& getToPatternButton() { return *toPatternButton; }
    FXClickButton& getLoadButton() { return *loadButton; }
    FXClickButton& getReloadButton() { return *reloadButton; }
    FXStateButton& getHostPlaybackButton() { return *hostPlaybackButton; }
    FXStateButton& getSyncButton() { return *syncButton; }
    FXStateButton& getFixedByStrumButton() { return *fixedByStrumButton; }
    juce::Label& getNotice() { return *notice; }
    KVTextSlider& getStrumTimeProportion() { return *strumTimeProportion; }
    /** The navigation buttons: first, previous marker, previous measure, next measure, next marker, last. */
    FXClickButton& getNavigationButton (int index);

private:
    void chooseFileToLoad();
    void afterLoad();
    void postTabMessage (int type);
    void updateTransportStates();
    void updateSyncEnabled();
    void updateStrumTimeShown();
    void convertToRiff();
    void convertToPattern (int slot);
    juce::String loadFailedTitle() const;

    juce::Image background;
    juce::Image captionSwing, captionVelocityHumanise, captionVelocity, captionStrumTime;
    std::unique_ptr<KVTabViewer> viewer;
    std::unique_ptr<KVTextSlider> swing;
    std::unique_ptr<KVTextSlider> velocityHumanise;
    std::unique_ptr<FXComboBox> trackBox;
    std::unique_ptr<KVExportClickButton> exportButton;
    std::unique_ptr<FXClickButton> loadButton, reloadButton;
    std::unique_ptr<FXClickButton> firstButton, previousMarkerButton, previousMeasureButton;
    std::unique_ptr<FXStateButton> playButton;
    std::unique_ptr<FXClickButton> nextMeasureButton, nextMarkerButton, lastButton;
    std::unique_ptr<FXStateButton> loopButton, hostPlaybackButton, syncButton;
    std::unique_ptr<FXClickButton> toRiffButton;
    std::unique_ptr<KVTextSlider> velocityProportion;
    std::unique_ptr<KVPopUpClickButtonV1> toPatternButton;
    std::unique_ptr<KVTextSlider> strumTimeProportion;
    std::unique_ptr<FXStateButton> fixedByStrumButton;
    std::unique_ptr<juce::Label> notice;
    std::unique_ptr<juce::FileChooser> chooser;
    KVTabPlayer& tabPlayer;
    KVPluginExtAPI* pluginApi;
    KNGParameterList* parameterList;
    KVPluginController* controller;
    juce::AudioProcessorEditor* editor;
};
