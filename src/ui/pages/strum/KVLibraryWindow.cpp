/*
 * Wraps a library page in a white window that is hidden on close and can be presented again. The
 * page reports back through callbacks: a load becomes a change message, and a failed load opens a
 * notice.
 */
#include "ui/pages/strum/KVLibraryWindow.h"

#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"

KVLibraryWindow::KVLibraryWindow (std::unique_ptr<KVLibraryPage> p, bool onTop)
    : KVWindowWhite ("presetWindow", false), page (std::move (p))
{
    // The window must not own the page, because the unique_ptr already does.
    setContentNonOwned (page.get(), true);
    setResizable (true, false);
    setResizeLimits (800, 400, 4096, 4096);
    setAlwaysOnTop (onTop);
    page->onLoaded = [this] { sendChangeMessage(); };
    page->onClose = [this] { setVisible (false); };
    page->onLoadFailed = [] (const juce::String& path) {
        KVAlertWindow::showAsync (juce::translate ("Warning"), juce::translate ("The file could not be read:") + " " + path,
                                  false, &KVAlertWindowComponentWhite::getDefault(), nullptr);
    };
}

KVLibraryWindow::~KVLibraryWindow()
{
    // The page member is destroyed before the base window, so the window has to let go of it
    // first.
    clearContentComponent();
}

void KVLibraryWindow::present()
{
    page->doFiltering();
    if (! isOnDesktop())
        addToDesktop (getDesktopWindowStyleFlags());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    toFront (true);
}
