/*
 * Drives a preset bar: clicks step through the library, open a save dialog or show the browser.
 * Both step() and loadFile() end in showCurrentName(), so the load button names the manager's
 * current preset even after a failed load. The save dialog is built anew for each opening, while
 * the browser window is made once and reused. Change messages from either of them refresh the name
 * as well.
 */
#include "ui/pages/settings/PresetComponent.h"

#include "params/LocalParameters.h"
#include "presets/KVPresetManager.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/settings/GlobalPresetSaveDialog.h"

PresetComponent::PresetComponent (KNGParameterList* list, PresetType kind, KVInstrument* inst)
    : PresetComponentBase (list, kind, nullptr, false), instrument (inst)
{
    openLibrary = [this] { showBrowser(); };
    showCurrentName();
}

PresetComponent::~PresetComponent()
{
    // Both windows may be on the desktop, so they are taken off it before the members that own
    // them are destroyed.
    if (saveDialog != nullptr)
        saveDialog->removeFromDesktop();
    if (browserWindow != nullptr)
        browserWindow->removeFromDesktop();
}

void PresetComponent::buttonClicked (juce::Button* button)
{
    buttonClickedWithManager (button);
}

void PresetComponent::buttonClickedWithManager (juce::Button* button)
{
    if (button == prevButton.get())
        step (-1);
    else if (button == nextButton.get())
        step (1);
    else if (button == saveButton.get())
        openSaveDialog();
    else if (button == loadButton.get() && openLibrary)
        openLibrary();
}

bool PresetComponent::step (int direction)
{
    bool loaded = false;
    if (presetManager != nullptr)
    {
        // A negative direction goes back; any other value, 0 included, goes forward.
        const auto [index, path] = direction < 0 ? presetManager->getPrevPreset() : presetManager->getNextPreset();
        juce::ignoreUnused (index);
        // An empty path means there is no preset to step to, so nothing is loaded and step()
        // returns false.
        loaded = path.isNotEmpty() && presetManager->loadPreset (path);
    }
    showCurrentName();
    return loaded;
}

bool PresetComponent::loadFile (const juce::String& path)
{
    if (presetManager == nullptr)
        return false;
    // The rescan precedes the load so that a file added since the last scan is already listed.
    presetManager->refreshContent();
    const bool loaded = presetManager->loadPreset (path);
    showCurrentName();
    return loaded;
}

void PresetComponent::showCurrentName()
{
    const auto name = presetManager != nullptr ? presetManager->currentPreset.name : juce::String();
    if (loadButton->getButtonText() != name)
        loadButton->setButtonText (name);
}

void PresetComponent::openSaveDialog()
{
    if (presetManager == nullptr)
        return;
    // The old dialog leaves the desktop before the assignment below deletes it.
    if (saveDialog != nullptr)
        saveDialog->removeFromDesktop();
    if (presetType == instrumentPreset)
        saveDialog = std::make_unique<GlobalPresetSaveDialog> (this, paramList, instrument);
    else
        saveDialog = std::make_unique<FXPresetSaveDialog> (this, paramList, presetType);
    // Added hidden first; showOnDesktop() then turns it into a window of its own, or leaves it
    // here when there is no display.
    addChildComponent (*saveDialog);
    showOnDesktop (*saveDialog);
}

void PresetComponent::showOnDesktop (juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;   // no screen (a test without a display): the dialog stays a hidden child
    // Without a parameter list to ask, the window stays on top.
    window.setAlwaysOnTop (paramList == nullptr || paramList->dialogsOnTop);
    window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    window.setOpaque (false);
    const auto area = display->userArea;
    window.setCentrePosition (area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2);
    window.setVisible (true);
    window.toFront (true);
}

bool PresetComponent::prepareBrowser()
{
    if (presetManager == nullptr)
        return false;
    if (browserWindow == nullptr)
        browserWindow = std::make_unique<KVPresetLoadingWindow> (this, paramList, presetType);
    auto* page = browserWindow->getPage();
    if (page == nullptr)
        return false;
    // The page lists what the manager holds, so the rescan must come before both the table and the
    // tree are refreshed.
    presetManager->refreshContent();
    page->doFiltering();
    page->folderTree.update (false);
    return true;
}

void PresetComponent::showBrowser()
{
    if (! prepareBrowser())
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;   // no screen to put a window on
    auto& window = *browserWindow;
    // A window still on the desktop from an earlier call is only centred again and raised.
    if (! window.isOnDesktop())
        window.addToDesktop (window.getDesktopWindowStyleFlags());
    window.setAlwaysOnTop (paramList == nullptr || paramList->dialogsOnTop);
    window.setCentrePosition (display->userArea.getCentre());
    window.setVisible (true);
    window.toFront (true);
}

void PresetComponent::showBrowserIn (juce::Component& host)
{
    if (! prepareBrowser())
        return;
    auto& window = *browserWindow;
    // Undoes an earlier showBrowser() before the window becomes a child of host.
    if (window.isOnDesktop())
        window.removeFromDesktop();
    host.addAndMakeVisible (window);
    // Only the width is limited: a window 900 wide in a host 800 wide becomes 800 wide and keeps
    // its height.
    window.setBounds (juce::Rectangle<int> (juce::jmin (window.getWidth(), host.getWidth()), window.getHeight())
                          .withCentre (host.getLocalBounds().getCentre()));
    // Raised without taking the keyboard focus, unlike in showBrowser().
    window.toFront (false);
}

void PresetComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if ((saveDialog != nullptr && source == saveDialog.get()) || (browserWindow != nullptr && source == browserWindow.get()))
        showCurrentName();
}
