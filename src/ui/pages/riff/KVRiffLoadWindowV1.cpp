#include "ui/pages/riff/KVRiffLoadWindowV1.h"

#include "presets/KVPresetManager.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/pages/riff/RiffPresetContent.h"

KVRiffLoadWindowV1::KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& m, bool onTop)
    : KVWindowWhite ("presetWindow", false), manager (m)
{
    content = std::make_unique<RiffPresetContent> (this, list, manager);
    setContentNonOwned (content.get(), true);
    setAlwaysOnTop (onTop);
    setResizable (true, false);
    setResizeLimitsToDisplay (800, 400);
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    // Made after the page, so the buttons lie above it (the skin puts them in its top right corner).
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->toFront (false);
}

KVRiffLoadWindowV1::~KVRiffLoadWindowV1()
{
    clearContentComponent();
    content.reset();
    setLookAndFeel (nullptr);
}

void KVRiffLoadWindowV1::present()
{
    manager.refreshContent();
    content->doFiltering();
    content->folderTree.update (false);
    if (! isOnDesktop())
        addToDesktop (getDesktopWindowStyleFlags());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    toFront (true);
}
