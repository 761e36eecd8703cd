#pragma once

#include "ui/pages/PresetComponentBase.h"
#include "ui/pages/PresetSaveDialog.h"

#include <functional>

/** The preset bar of the editor (instrument presets) and of the effect and
    amplifier pages: steps through the kind's library with wrap-around, opens
    the save dialog of the kind and shows the current preset's name. */
class PresetComponent : public PresetComponentBase, public juce::ChangeListener
{
public:
    PresetComponent (KNGParameterList* list, PresetType kind, KVInstrument* instrument);
    ~PresetComponent() override;

    void buttonClicked (juce::Button*) override;
    void buttonClickedWithManager (juce::Button*);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Loads the previous (-1) or next (+1) preset; false when nothing was loaded. */
    bool step (int direction);
    /** Replaces the save dialog by a new one of the kind and shows it. */
    void openSaveDialog();
    /** Loads a preset file of the kind chosen outside the library's list; false when it did not load. */
    bool loadFile (const juce::String& path);
    /** Shows the manager's current preset name. */
    void showCurrentName();

    PresetSaveDialog* getSaveDialog() { return saveDialog.get(); }
    juce::String getShownName() const { return loadButton->getButtonText(); }

    /** What the load button does: a file chooser over the kind's library
        folder (tests replace it). */
    std::function<void()> openLibrary;

private:
    void showOnDesktop (juce::Component& window);
    void chooseFile();

    std::unique_ptr<PresetSaveDialog> saveDialog;
    KVInstrument* instrument;
    std::unique_ptr<juce::FileChooser> chooser;
};
