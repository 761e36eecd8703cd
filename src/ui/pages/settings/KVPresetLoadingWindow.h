#pragma once

#include "presets/PresetType.h"
#include "ui/foundation/KVWindowWhite.h"
#include "ui/pages/settings/PresetContent.h"

#include <memory>

class KNGParameterList;

/** The window in which a preset bar shows the browser page of its kind (the
    instrument page for instrument presets, the effect and amplifier page for
    the effects and the amplifier). It is made hidden; its close button only
    hides it, so the page keeps its filters, search and sort. After the page
    has loaded, renamed or deleted a preset it sends a change message. */
class KVPresetLoadingWindow : public KVWindowWhite, public juce::ChangeBroadcaster
{
public:
    KVPresetLoadingWindow (juce::ChangeListener* listener, KNGParameterList* list, PresetType kind);
    ~KVPresetLoadingWindow() override;

    /** The page for a kind, or null for a kind without one. */
    static std::unique_ptr<PresetContent> makePage (juce::Component* parent, KNGParameterList* list, PresetType kind);

    PresetContent* getPage() const { return page.get(); }

    /** The page covers the whole window; the resizing border lies over its edge. */
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }

    std::unique_ptr<PresetContent> page;
};
