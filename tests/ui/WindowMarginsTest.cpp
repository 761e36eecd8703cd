// The margin round the panels of the white windows (where their shadow lies)
// and round the tooltip's bubble, as the X screen shows it. The windows are
// opened from an editor on the desktop as a user opens them. Where no
// compositor runs the desktop would show a transparent margin black: it takes
// the panel's colour there; where one runs it stays see-through, and every
// window has the alpha channel a compositor needs to show it through.

#include "CompositorStandIn.h"
#include "KitTestSupport.h"
#include "ScreenPixels.h"
#include "WindowDepth.h"

#include "support/ProcessorFixture.h"
#include "ui/foundation/DesktopTransparency.h"
#include "ui/foundation/KVTooltipWindow.h"
#include "ui/foundation/WhiteComponent.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/riff/KVRiffLoadWindowV1.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/riff/KVRiffSaveWindowV1.h"
#include "ui/pages/settings/PresetComponent.h"
#include "ui/pages/strum/KGStrumPanelV2.h"
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
using Editor = Kgrt3AudioProcessorEditor;

/** An editor in a window of its own at the top left of the screen. */
struct DesktopEditor
{
    DesktopEditor()
    {
        auto& list = fixture.processor->getParameterList();
        list.pageName = "main";
        list.animationOff = true;
        editor.reset (dynamic_cast<Editor*> (fixture.processor->createEditorIfNeeded()));
        if (editor == nullptr)
            return;
        editor->addToDesktop (0);
        editor->setTopLeftPosition (0, 0);
        editor->setVisible (true);
        editor->toFront (true);
        kittest::runMessages (100);
    }

    ProcessorFixture fixture;
    std::unique_ptr<Editor> editor;
};

/** Rests the pointer where no control shows a tip: the screen's far corner, clear of every window. */
void pointerAway()
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    juce::Desktop::setMousePosition (area.getBottomRight() - juce::Point<int> (2, 2));
}

/** Clicks a button as the user's click does, and lets the click's message run. */
void click (juce::Button& button)
{
    button.triggerClick();
    kittest::runMessages (100);
}

/** A window the user opens from the editor and what lies round its panel. */
struct Opening
{
    const char* what;
    std::function<juce::Component* (Editor&)> open;   // the window, null when it did not open
    std::function<void (Editor&)> close;
    int margin;   // how wide the margin round the panel (the bubble) is
    std::function<juce::Colour (juce::Component&)> panelColour;
};

juce::Colour panelOfContent (juce::Component& window)
{
    auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window);
    auto* panel = resizable != nullptr ? dynamic_cast<WhiteComponent*> (resizable->getContentComponent()) : nullptr;
    return panel != nullptr ? panel->backgroundColour : juce::Colours::transparentBlack;
}

/** Rests the pointer on a page button until its tip shows; null when none came within 30 s. */
juce::Component* tipOn (Editor& e, Editor::PageButton b)
{
    auto& tip = e.getTooltipWindow();
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
    // Put back on the button while waiting: the window manager may still move the editor's window.
    while (! (tip.isVisible() && tip.isOnDesktop()) && juce::Time::getMillisecondCounter() < giveUp)
    {
        juce::Desktop::setMousePosition (e.getPageButton (b).getScreenBounds().getCentre());
        kittest::runMessages (50);
    }
    return tip.isVisible() && tip.isOnDesktop() ? &tip : nullptr;
}

/** The strum page, shown in the editor, answering yes to its questions about unsaved work. */
KGStrumPanelV2* strumPage (Editor& e)
{
    if (! e.showPage ("strum"))
        return nullptr;
    kittest::runMessages (50);
    auto* page = dynamic_cast<KGStrumPanelV2*> (e.getCurrentPage());
    if (page != nullptr)
        page->askQuestion = [] (const juce::String&, std::function<void (bool)> answer) { answer (true); };
    return page;
}

juce::Colour panelOfDialog (juce::Component& dialog)
{
    return dynamic_cast<WhiteComponent&> (dialog).backgroundColour;
}

/** A window of the strum page, opened with its button and closed with its close button. */
template <typename Window>
Opening strumWindow (const char* what, std::unique_ptr<Window> KGStrumPanelV2::*window,
                     std::unique_ptr<FXClickButton> KGStrumPanelV2::*button)
{
    constexpr bool dialog = std::is_base_of_v<WhiteComponent, Window>;
    return { what,
             [window, button] (Editor& e) -> juce::Component* {
                 auto* page = strumPage (e);
                 if (page == nullptr)
                     return nullptr;
                 click (*(page->*button));
                 return (page->*window).get();
             },
             [window] (Editor& e) {
                 auto* page = dynamic_cast<KGStrumPanelV2*> (e.getCurrentPage());
                 if (page == nullptr || (page->*window) == nullptr)
                     return;
                 if constexpr (dialog)
                     click ((page->*window)->getCloseButton());
                 else
                     click (*(page->*window)->getCloseButton());
             },
             10, dialog ? panelOfDialog : panelOfContent };
}

/** The riff page, shown in the editor, letting unsaved work go when asked. */
KVRiffPanelV3* riffPage (Editor& e)
{
    if (! e.showPage ("riff"))
        return nullptr;
    kittest::runMessages (50);
    auto* page = dynamic_cast<KVRiffPanelV3*> (e.getCurrentPage());
    if (page != nullptr)
        page->confirmDiscard = [] (std::function<void (bool)> answer) { answer (true); };
    return page;
}

/** A window of the riff page, opened with its file command and closed with its close button. */
Opening riffWindow (const char* what, KVRiffPanelV3::FileOperation command)
{
    auto find = [command] (KVRiffPanelV3& page) -> juce::Component* {
        if (command == KVRiffPanelV3::loadRiff)
            return page.getLoadWindow();
        return page.getSaveDialog();
    };
    return { what,
             [command, find] (Editor& e) -> juce::Component* {
                 auto* page = riffPage (e);
                 if (page == nullptr)
                     return nullptr;
                 page->fileOperation (command);
                 kittest::runMessages (100);
                 return find (*page);
             },
             [find] (Editor& e) {
                 auto* page = dynamic_cast<KVRiffPanelV3*> (e.getCurrentPage());
                 auto* window = page != nullptr ? find (*page) : nullptr;
                 if (auto* document = dynamic_cast<juce::DocumentWindow*> (window))
                     click (*document->getCloseButton());
                 else if (auto* dialog = dynamic_cast<PresetSaveDialog*> (window))
                     click (dialog->getCloseButton());
             },
             10, command == KVRiffPanelV3::loadRiff ? panelOfContent : panelOfDialog };
}

const std::vector<Opening>& openings()
{
    static const std::vector<Opening> all {
        { "preset browser",
          [] (Editor& e) -> juce::Component* {
              click (e.getPresetBar().getLoadButton());
              return e.getPresetBar().getBrowserWindow();
          },
          [] (Editor& e) {
              if (auto* window = e.getPresetBar().getBrowserWindow())
                  click (*window->getCloseButton());
          },
          10, panelOfContent },
        { "settings window",
          [] (Editor& e) -> juce::Component* {
              click (e.getPageButton (Editor::settingsButton));
              return e.getSettingsWindow();
          },
          [] (Editor& e) { click (e.getPageButton (Editor::settingsButton)); },
          10, [] (juce::Component& w) { return dynamic_cast<WhiteComponent&> (w).backgroundColour; } },
        { "sample editor",
          [] (Editor& e) -> juce::Component* {
              click (e.getPageButton (Editor::editorButton));
              return e.getSampleEditorWindow();
          },
          [] (Editor& e) { click (e.getPageButton (Editor::editorButton)); },
          10, panelOfContent },
        { "tooltip",
          [] (Editor& e) { return tipOn (e, Editor::mainButton); },
          [] (Editor& e) {
              pointerAway();
              e.getTooltipWindow().hideTip();
              kittest::runMessages (50);
          },
          5, [] (juce::Component& w) { return w.findColour (juce::TooltipWindow::backgroundColourId); } },
        strumWindow ("chord library", &KGStrumPanelV2::chordLoadWindow, &KGStrumPanelV2::chordLoadButton),
        strumWindow ("pattern library", &KGStrumPanelV2::patternLoadWindow, &KGStrumPanelV2::loadPatternButton),
        strumWindow ("chord save dialog", &KGStrumPanelV2::chordSaveWindow, &KGStrumPanelV2::chordSaveButton),
        strumWindow ("pattern save dialog", &KGStrumPanelV2::patternSaveWindow, &KGStrumPanelV2::savePatternButton),
        // The riff page's siblings, built on the same bases.
        riffWindow ("riff library", KVRiffPanelV3::loadRiff),
        riffWindow ("riff save dialog", KVRiffPanelV3::saveRiffAs),
    };
    return all;
}

/** What was read of a window while it showed: once closed it may be gone. */
struct Seen
{
    juce::Image screen, painted;
    int depth = 0;
    juce::Colour panel;
};

/** Waits, for as long as a loaded machine may need, until the screen shows
    the window's panel painted at both its sides, and reads what it shows. */
Seen look (juce::Component& window, const Opening& o)
{
    Seen seen;
    seen.panel = o.panelColour (window);
    const int w = window.getWidth(), h = window.getHeight();
    auto painted = [&] {
        return seen.screen.isValid() && seen.screen.getPixelAt (o.margin, h / 2) == seen.panel
               && seen.screen.getPixelAt (w - o.margin - 1, h / 2) == seen.panel;
    };
    for (const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
         ! painted() && juce::Time::getMillisecondCounter() < giveUp;)
    {
        kittest::runMessages (50);
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
        seen.screen = ScreenPixels::of (window);
    }
    if (! painted())
        seen.screen = {};
    seen.painted = kittest::paint (window);
    seen.depth = WindowDepth::of (window);
    return seen;
}

/** The pixels round the panel: the picture less its inside, margin pixels in from each edge. */
std::vector<juce::Colour> marginOf (const juce::Image& picture, int margin)
{
    std::vector<juce::Colour> pixels;
    const auto inside = picture.getBounds().reduced (margin);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (! inside.contains (x, y))
                pixels.push_back (picture.getPixelAt (x, y));
    return pixels;
}

/** Within two levels of the panel's colour in each channel: an anti-aliased
    edge blended over its own colour comes out a level off. */
bool asThePanel (juce::Colour pixel, juce::Colour panel)
{
    auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    return pixel.getAlpha() == 255 && near (pixel.getRed(), panel.getRed()) && near (pixel.getGreen(), panel.getGreen())
           && near (pixel.getBlue(), panel.getBlue());
}

struct MarginCount
{
    int all = 0, black = 0, panelColoured = 0, seeThrough = 0;
};

MarginCount count (const juce::Image& picture, int margin, juce::Colour panel)
{
    MarginCount n;
    for (const auto& pixel : marginOf (picture, margin))
    {
        ++n.all;
        n.black += pixel.getBrightness() < 0.05f && pixel.getAlpha() == 255 ? 1 : 0;
        n.panelColoured += asThePanel (pixel, panel) ? 1 : 0;
        n.seeThrough += pixel.getAlpha() < 255 ? 1 : 0;
    }
    return n;
}

/** Where KGRT_WINDOW_SHOTS names a folder, writes what the screen showed of a window there as a PNG, to be looked at. */
void keepShot (const juce::Image& screen, const juce::String& what)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("KGRT_WINDOW_SHOTS", {});
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;
    const auto file = juce::File (folder).getChildFile (what.replaceCharacter (' ', '-') + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (screen, out);
}

/** Opens a window as the user does, reads it and closes it again. */
Seen openAndLook (Editor& e, const Opening& o)
{
    auto* window = o.open (e);
    if (window == nullptr)
        return {};
    if (o.margin == 10)
        pointerAway();   // no tip of the window's own controls over its margin
    auto seen = look (*window, o);
    o.close (e);
    return seen;
}
} // namespace

// Reads the screen: it needs the windows uncovered, so it runs alone.
TEST (PointerWindowMargins, WithoutACompositorTheMarginShowsThePanelsColourOnTheScreen)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    if (DesktopTransparency::isAvailable())
        GTEST_SKIP() << "a compositing manager runs on this display: the margins are see-through";
    DesktopEditor d;
    ASSERT_NE (d.editor, nullptr);
    for (const auto& o : openings())
    {
        SCOPED_TRACE (o.what);
        const auto seen = openAndLook (*d.editor, o);
        ASSERT_TRUE (seen.screen.isValid()) << "never showed painted on the screen";
        keepShot (seen.screen, o.what);
        const auto onScreen = count (seen.screen, o.margin, seen.panel);
        EXPECT_EQ (onScreen.black, 0) << "of " << onScreen.all << " margin pixels";
        EXPECT_EQ (onScreen.panelColoured, onScreen.all) << "in " << seen.panel.toDisplayString (true);
        EXPECT_EQ (seen.depth, 32) << "an alpha channel, for a compositor started later";
    }
}

// Claims the display's compositor selection: no other window may be asking meanwhile.
TEST (PointerWindowMargins, AWindowAsksForACompositorEachTimeItShows)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    if (DesktopTransparency::isAvailable())
        GTEST_SKIP() << "a compositing manager runs on this display";
    DesktopEditor d;
    ASSERT_NE (d.editor, nullptr);
    for (const auto& o : openings())
    {
        SCOPED_TRACE (o.what);
        Seen withCompositor;
        {
            CompositorStandIn compositor;
            ASSERT_TRUE (compositor.claimed());
            withCompositor = openAndLook (*d.editor, o);
        }
        // The browser and the tooltip are the same windows shown again; the settings window is made anew.
        const auto without = openAndLook (*d.editor, o);
        ASSERT_TRUE (withCompositor.painted.isValid() && without.painted.isValid()) << "did not open";

        const auto seeThrough = count (withCompositor.painted, o.margin, withCompositor.panel);
        EXPECT_GT (seeThrough.seeThrough, seeThrough.all / 2) << "a compositor shows the desktop through the margin";
        EXPECT_EQ (withCompositor.depth, 32) << "as it needs to";
        const auto filled = count (without.painted, o.margin, without.panel);
        EXPECT_EQ (filled.seeThrough, 0) << "the compositor gone: nothing to show through";
        EXPECT_EQ (filled.panelColoured, filled.all);
    }
}
