/*
 * Builds the browser page for one preset kind and shows it in a resizable window that stays on
 * top. The page is held by the window's own pointer and lent to JUCE as content, which decides the
 * order of the destructor. The title bar buttons and the border are stacked above the page,
 * because it covers the whole window.
 */
#include "ui/pages/settings/KVPresetLoadingWindow.h"

#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/pages/settings/FXPresetContent.h"
#include "ui/pages/settings/GlobalPresetContent.h"
#include "ui/pages/settings/PresetComponentBase.h"

KVPresetLoadingWindow::KVPresetLoadingWindow (juce::ChangeListener* listener, KNGParameterList* list, PresetType kind)
    : KVWindowWhite ("presetWindow", false)
{
    if (listener != nullptr)
        addChangeListener (listener);
    page = makePage (this, list, kind);
    // A kind without a page or manager leaves the window empty. With a page, the window takes over
    // its size.
    if (page != nullptr)
        setContentNonOwned (page.get(), true);
    setAlwaysOnTop (true);
    setResizable (true, false);
    auto limit = juce::Rectangle<int> (4096, 4096);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        limit = display->userArea;
    // The upper limits never fall below the lower ones: a display 800 wide still gives 1000.
    setResizeLimits (1000, 400, juce::jmax (1000, limit.getWidth()), juce::jmax (400, limit.getHeight()));
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    // Made after the page, so the buttons lie above it (the skin puts them in its top right corner).
    setTitleBarButtonsRequired (juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, false);
    // Under the page the border would get no mouse events, and the edges could not be dragged.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableBorderComponent*> (child) != nullptr)
            child->toFront (false);
}

KVPresetLoadingWindow::~KVPresetLoadingWindow()
{
    // Detaches the page before it is deleted, so that the window holds no pointer to a dead
    // component.
    clearContentComponent();
    page.reset();
    setLookAndFeel (nullptr);
}

std::unique_ptr<PresetContent> KVPresetLoadingWindow::makePage (juce::Component* parent, KNGParameterList* list, PresetType kind)
{
    auto* manager = PresetComponentBase::managerFor (list, kind);
    // The pages take the manager by reference, so a null one has to end here.
    if (manager == nullptr)
        return nullptr;
    switch (kind)
    {
        case instrumentPreset:
            return std::make_unique<GlobalPresetContent> (parent, list, kind, *manager);
        case compressorPreset:
        case delayPreset:
        case eqPreset:
        case reverbPreset:
        case ampPreset:
            return std::make_unique<FXPresetContent> (parent, list, kind, *manager);
        default:
            return nullptr;
    }
}
