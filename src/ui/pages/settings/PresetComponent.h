#pragma once

#include "ui/pages/settings/KVPresetLoadingWindow.h"
#include "ui/pages/settings/PresetComponentBase.h"
#include "ui/pages/settings/PresetSaveDialog.h"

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
    /** Rescans the library, refreshes the browser page, moves its tree to the
        current preset's folder and shows the browser window on the desktop. */
    void showBrowser();
    /** The same, with the browser shown inside a component instead of on the
        desktop (a snapshot of the editor, or no screen). */
    void showBrowserIn (juce::Component& host);

    PresetSaveDialog* getSaveDialog() { return saveDialog.get(); }
    /** The browser window, made when it is first shown; null before. */
    KVPresetLoadingWindow* getBrowserWindow() { return browserWindow.get(); }
    juce::String getShownName() const { return loadButton->getButtonText(); }

    /** What the load button does: shows the browser (tests replace it). */
    std::function<void()> openLibrary;

private:
    void showOnDesktop (juce::Component& window);
    /** Makes the browser window when missing and refreshes its page; false for a kind without a page. */
    bool prepareBrowser();

    std::unique_ptr<PresetSaveDialog> saveDialog;
    KVInstrument* instrument;
    std::unique_ptr<KVPresetLoadingWindow> browserWindow;
};
