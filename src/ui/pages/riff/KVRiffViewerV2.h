#pragma once

#include "ui/pages/riff/KVRiffMapV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KVRiffer;
class KVPluginController;

/** The frame of the riff grid: the string names, "FX" and "Str" at the left
    and, beside them, a 32-step window that scrolls along the grid. Owns the
    grid, and follows the play position on the controller's refresh.
    Message thread only. */
class KVRiffViewerV2 : public juce::Component
{
public:
    static constexpr int width = 1168, height = 165;
    static constexpr int viewportX = 47;

    /** noteDisplayType and autoScroll are the parameter list's settings, read at every refresh. */
    KVRiffViewerV2 (juce::ChangeListener* page, KVRiffer& riffer, KVPluginController* controller,
                    const int& noteDisplayType, const bool& autoScroll, std::function<bool()> feedbackOn,
                    std::function<void (KVRiffNote*)> strumClickCallback);
    ~KVRiffViewerV2() override;

    KVRiffMapV2& getGrid() { return *riffMap; }
    juce::Viewport& getViewport() { return *viewport; }

    /** Where the view moves to show x: to the middle once x comes within 40 pixels of an edge. */
    static int followViewX (int x, int viewX, int viewWidth, int gridWidth);
    /** The controller's refresh while the riff plays: repaints the grid and keeps the play
        position (or the first selected note, or the start) in view when auto-scroll is on. */
    void followPlayPosition();
    /** Takes up changed display settings. */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Image dotImage;
    KVRiffer& riffer;
    const int& noteDisplayType;
    const bool& autoScroll;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<KVRiffMapV2> riffMap;   // destroyed before the viewport
};
