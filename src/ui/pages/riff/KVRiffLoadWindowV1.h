#pragma once

#include "ui/foundation/KVWindowWhite.h"

#include <memory>

class KNGParameterList;
class KVPresetManager;
class RiffPresetContent;

/** The riff library window: a white window around the riff library page. It
    stays on the desktop hidden between uses, keeping its size, filters and
    search, and sends a change message once a chosen riff was read. */
class KVRiffLoadWindowV1 : public KVWindowWhite, public juce::ChangeBroadcaster
{
public:
    KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);
    ~KVRiffLoadWindowV1() override;

    /** Rescans the library, refilters the page, rebuilds its folder tree and
        shows the window centred on the main display. */
    void present();

    RiffPresetContent& getPage() { return *content; }
    /** The page covers the whole window; the resizing border lies over its edge. */
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }

private:
    KVPresetManager& manager;
    std::unique_ptr<RiffPresetContent> content;
};
