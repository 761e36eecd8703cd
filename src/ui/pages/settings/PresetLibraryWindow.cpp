/*
 * Hosts one preset page in a desktop window that owns it. showPage must run before present, which
 * uses the page to refill the table and tree each time the window is brought up.
 */
#include "ui/pages/settings/PresetLibraryWindow.h"

#include "presets/KVPresetManager.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/pages/settings/PresetContent.h"

PresetLibraryWindow::PresetLibraryWindow (KVPresetManager& m, bool top)
    : KVWindowWhite ("presetWindow", false), manager (m), onTop (top)
{
}

PresetLibraryWindow::~PresetLibraryWindow()
{
    // The window holds only a plain reference to the page, so it lets go before the page is
    // destroyed.
    clearContentComponent();
    content.reset();
    setLookAndFeel (nullptr);
}

void PresetLibraryWindow::showPage (std::unique_ptr<PresetContent> page)
{
    content = std::move (page);
    setContentNonOwned (content.get(), true);
    setAlwaysOnTop (onTop);
    setResizable (true, false);
    setResizeLimitsToDisplay (800, 400);
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    // Made after the page, so the buttons lie above it (the skin puts them in its top right corner).
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    // The resize border has to lie above the page, or the page would take the mouse at the
    // window's edges.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->toFront (false);
}

void PresetLibraryWindow::present()
{
    manager.refreshContent();
    content->doFiltering();
    content->folderTree.update (false);
    // A repeated call finds the window already on the desktop and just recentres and raises it.
    if (! isOnDesktop())
        addToDesktop (getDesktopWindowStyleFlags());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    toFront (true);
}
