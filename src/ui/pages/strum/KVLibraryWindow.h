#pragma once

#include "ui/foundation/KVWindowWhite.h"
#include "ui/pages/strum/KVLibraryPage.h"

#include <memory>

/** A library window of the strum page: a white window around a library page.
    It stays on the desktop hidden between uses and sends a change message
    after a row was loaded. */
class KVLibraryWindow : public KVWindowWhite, public juce::ChangeBroadcaster
{
public:
    KVLibraryWindow (std::unique_ptr<KVLibraryPage> page, bool onTop);
    ~KVLibraryWindow() override;

    /** Refilters the page and shows the window centred on the main display. */
    void present();
    KVLibraryPage& getPage() { return *page; }

private:
    std::unique_ptr<KVLibraryPage> page;
};
