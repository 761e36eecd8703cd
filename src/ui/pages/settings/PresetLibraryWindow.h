#pragma once

#include "ui/foundation/KVWindowWhite.h"

#include <memory>

class KVPresetManager;
class PresetContent;

/** A library window of the strum and riff pages: a white window around a
    library page (PresetContent) made by the subclass with this window as its
    parent. It stays on the desktop hidden between uses, keeping its size,
    filters and search, and sends a change message once a chosen file was read. */
class PresetLibraryWindow : public KVWindowWhite, public juce::ChangeBroadcaster
{
public:
    PresetLibraryWindow (KVPresetManager& manager, bool onTop);
    ~PresetLibraryWindow() override;

    /** Rescans the library, refilters the page, rebuilds its folder tree and
        shows the window centred on the main display. */
    void present();

    /** The page covers the whole window; the resizing border lies over its edge. */
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }

protected:
    /** Shows the page as the window's content, sized to it, with the close button above it. */
    void showPage (std::unique_ptr<PresetContent> page);
    PresetContent& page() { return *content; }

private:
    KVPresetManager& manager;
    bool onTop;
    std::unique_ptr<PresetContent> content;
};
