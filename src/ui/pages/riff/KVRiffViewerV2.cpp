/*
 * Wraps the scrolling riff grid in a viewport and paints the string names beside it, outside the
 * scrolled area so that they stay put. The grid reads its display type from its own member, so
 * refresh copies the current setting over before repainting. followPlayPosition builds on refresh
 * and then asks followViewX, which is pure arithmetic, whether the view has to move.
 */
#include "ui/pages/riff/KVRiffViewerV2.h"

#include "generators/KVRiffer.h"
#include "generators/KVUtility.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

namespace
{
constexpr int edgeMargin = 39;   // a target this close to an edge recentres the view
const juce::Colour nameColour (0xFFD2D2D2);
const juce::Colour scrollBarColour (0xFF3C3C3C);
} // namespace

KVRiffViewerV2::KVRiffViewerV2 (juce::ChangeListener* page, KVRiffer& r, KVPluginController* controller,
                                const int& displayType, const bool& scroll, std::function<bool()> feedbackOn,
                                std::function<void (KVRiffNote*)> strumClickCallback)
    : dotImage (KVPictures::get ("riffStringDot")), riffer (r), noteDisplayType (displayType), autoScroll (scroll)
{
    viewport = std::make_unique<juce::Viewport>();
    viewport->setLookAndFeel (&KVLookAndFeelV1::getDefault());
    viewport->setScrollBarsShown (false, true);
    auto& bar = viewport->getHorizontalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, scrollBarColour);
    bar.setColour (juce::ScrollBar::trackColourId, scrollBarColour);
    addAndMakeVisible (*viewport);

    riffMap = std::make_unique<KVRiffMapV2> (riffer, controller, viewport.get(), riffer.vodivuzi != nullptr);
    if (page != nullptr)
        riffMap->addChangeListener (page);
    if (feedbackOn != nullptr)
        riffMap->feedbackOn = std::move (feedbackOn);
    riffMap->strumClickCallback = std::move (strumClickCallback);
    riffMap->noteDisplayType = noteDisplayType;
    // The false keeps the viewport from deleting the grid, which riffMap owns.
    viewport->setViewedComponent (riffMap.get(), false);
    riffMap->setWantsKeyboardFocus (true);

    setSize (width, height);
    resized();
    riffMap->resetForRiff();
}

KVRiffViewerV2::~KVRiffViewerV2()
{
    // The grid was given a raw pointer to the viewport, so it is detached and destroyed while the
    // viewport still exists. The look-and-feel is cleared before its component goes.
    viewport->setViewedComponent (nullptr, false);
    riffMap.reset();
    viewport->setLookAndFeel (nullptr);
    viewport.reset();
}

// With a view 960 wide at 0 on a grid of 3840, x = 930 passes the right margin (921) and the view
// moves to 930 - 480 = 450. Near the grid's end the result is x - 40, which can exceed the last
// valid position; the viewport limits it when it is applied. Near the start the result is 0.
int KVRiffViewerV2::followViewX (int x, int vx, int vw, int gridWidth)
{
    if (x >= vx + vw - edgeMargin)
        return gridWidth - x >= vw / 2 + 40 ? x - vw / 2 : x - 40;
    if (x - vx <= edgeMargin)
        return x >= vw / 2 + 40 ? x - vw / 2 : 0;
    return vx;
}

void KVRiffViewerV2::followPlayPosition()
{
    // Comes before the auto-scroll test, so the grid is repainted even when the view stays still.
    refresh();
    if (! autoScroll)
        return;
    int x = 0;
    // A negative step means there is no play position. The first selected note then decides, and
    // with no selection x stays 0, which leads the view back to the start.
    if (const int step = riffMap->playStep(); step >= 0)
        x = KVRiffMapV2::stepWidth * step;
    else if (! riffMap->getSelection().empty())
        x = KVRiffMapV2::stepWidth * (*riffMap->getSelection().begin())->begin;
    const auto view = viewport->getViewPosition();
    const int target = followViewX (x, view.x, viewport->getViewWidth(), riffMap->getWidth());
    if (target != view.x)
        viewport->setViewPosition (target, view.y);
}

void KVRiffViewerV2::refresh()
{
    riffMap->noteDisplayType = noteDisplayType;
    riffMap->repaint();
}

void KVRiffViewerV2::resized()
{
    viewport->setBounds (viewportX, 0, KVRiffMapV2::visibleWidth, getHeight());
}

void KVRiffViewerV2::paint (juce::Graphics& g)
{
    g.setColour (nameColour);
    g.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    const int strings = juce::jlimit (1, KVRiffer::maxStrings, (int) riffer.stringCount);
    const int laneHeight = KVRiffMapV2::laneHeightFor (strings);
    const bool many = strings >= 6;
    int c = laneHeight / 2 + 43;
    // Runs from the highest lane down while c grows, so lane 0 ends up at the bottom. With lanes
    // 12 high, c would be 49, then 61. Six or more strings place dot and name a few pixels lower
    // within the lane.
    for (int lane = strings - 1; lane >= 0; --lane, c += laneHeight)
    {
        if (dotImage.isValid())
            g.drawImageAt (dotImage, 35, many ? c : c - 3);
        const auto name = KVUtility::getNoteName (riffer.openNote (lane)).upToFirstOccurrenceOf ("(", false, false);
        g.drawText (name, 7, many ? c - 4 : c - 8, 28, 11, juce::Justification::centred, true);
    }
    g.drawText ("FX", 7, 117, 28, 11, juce::Justification::centred, true);
    if (riffer.vodivuzi != nullptr)
        g.drawFittedText ("Str", 15, laneHeight + 115, 14, 11, juce::Justification::centred, 1, 0.6f);   // squeezed, not cut
}
