#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVExportClickButton.h"
#include "ui/foundation/KVTextSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KNGParameterList;
class KVPluginController;
class KVPluginExtAPI;
class KVRiffer;

/** The riff page's playback and file commands: the file menu, the MIDI
    export handle, the feedback, metronome, play and sync switches and the
    tempo (the host's while synced, the riff's own otherwise). The widgets
    live on the page; this object owns them and answers their callbacks.
    Message thread only. */
class KVRiffCommandBar : public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public juce::ChangeListener,
                         private juce::Timer
{
public:
    static constexpr int feedbackId = 34, metronomeId = 35, insertVelocityId = 39, syncId = 41, playId = 409;
    static constexpr int minTempo = 1, maxTempo = 300;

    /** The texts of the file menu; the index is the page's file operation. */
    static const juce::StringArray fileMenuItem_;

    KVRiffCommandBar (juce::Component& page, KVRiffer& riffer, KVPluginExtAPI* api, KNGParameterList* list,
                      KVPluginController* controller);
    ~KVRiffCommandBar() override;

    /** Places the widgets for a page of height h. */
    void layout (int h);
    /** Shows the host's tempo while synced and the riff's own tempo otherwise. */
    void syncChanged();
    /** Re-reads the riff's tempo and the host's. */
    void refresh();
    /** Sets the riff's tempo (kept within 1 to 300) and re-times the riffer. */
    void setRiffTempo (int bpm);
    bool isSynced() const;

    /** Runs a file operation chosen in the file menu. */
    std::function<void (int operation)> onFileOperation;
    /** The velocity new notes get (its parameter), truncated. */
    int insertVelocity() const { return (int) insertVelocitySlider->getValue(); }

    /** Told when playback starts or stops, from the page or elsewhere. */
    std::function<void (bool playing)> onPlayChanged;

    /** The file menu's items with their icons. */
    static juce::PopupMenu makeFileMenu();

    std::unique_ptr<FXClickButton> fileButton;
    std::unique_ptr<KVExportClickButton> exportButton;
    std::unique_ptr<FXStateButton> feedbackButton, metronomeButton, playButton, syncButton;
    std::unique_ptr<juce::Label> hostTempoLabel;
    std::unique_ptr<KVTextSlider> riffTempoSlider, insertVelocitySlider;
    std::unique_ptr<juce::ImageComponent> insertVelocityIcon, tempoIcon;
    std::unique_ptr<FXClickButton> fixVelocityButton;   // the page answers its clicks

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    FXStateButton* addToggle (std::unique_ptr<FXStateButton>& button, int id, const char* picture);
    void showFileMenu();
    void buildInsertVelocity();
    juce::ImageComponent* addIcon (std::unique_ptr<juce::ImageComponent>& icon, const char* picture);

    juce::Component& page;
    KVRiffer& riffer;
    KVPluginExtAPI* api;
    KNGParameterList* list;
    KVPluginController* controller;
    int tempoAtDragStart = -1;   // the riff's tempo when a drag of the tempo field began; -1 outside a drag
};
