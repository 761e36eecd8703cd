// kgrt-host shows the plug-in's editor as a host does. Needs an X display with
// a window manager (scripts/test.sh starts one); skipped without.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "support/TestFolders.h"
#include "ui/foundation/KVPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace
{
bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

/** An open E major chord, its strings struck 20 ms apart and held for four seconds. */
juce::File writeChordFile()
{
    juce::MidiMessageSequence track;
    const int notes[] = { 40, 47, 52, 56, 59, 64 };
    for (int i = 0; i < 6; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, notes[i], (juce::uint8) 100), 40.0 * i);
        track.addEvent (juce::MidiMessage::noteOff (1, notes[i]), 960.0 * 8.0);
    }
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("open-e-chord.mid"));
}

int coloursIn (const juce::Image& image)
{
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.add (image.getPixelAt (x, y).getARGB());
    return colours.size();
}

bool paintedAtAll (const juce::Image& image) { return coloursIn (image) > 1; }

/** The EQ page's lower half, where the GL draws its displays over their background. */
juce::SortedSet<juce::uint32> coloursInLowerHalf (const juce::Image& image)
{
    juce::SortedSet<juce::uint32> colours;
    for (int y = 300; y < 575; y += 5)
        for (int x = 5; x < 1245; x += 7)
            colours.add (image.getPixelAt (x, y).getARGB());
    return colours;
}

juce::Image snapshot (juce::StringArray extra, std::function<bool (const juce::Image&)> shown = paintedAtAll)
{
    const auto out = TestFolders::getRoot().getChildFile ("snapshot.png");
    juce::Image image;
    // The plug-in's editor is a window of its own inside the host's; on a
    // loaded test machine it may not have been painted when the picture is
    // taken (the whole picture, or the part a GL context draws on its own
    // thread, is then one plain colour), or not yet show what was asked for:
    // take it again until it does, for as long as a loaded machine may need.
    const auto giveUp = juce::Time::getMillisecondCounter() + 300000;
    for (bool first = true; ! image.isValid() || ! shown (image); first = false)
    {
        if (! first && juce::Time::getMillisecondCounter() > giveUp)
            break;
        out.deleteFile();
        juce::StringArray args { "snapshot", HostRunner::bundle(), "--out", out.getFullPathName() };
        args.addArray (extra);
        const auto made = HostRunner::run (args);
        EXPECT_EQ (made.exitCode, 0) << made.output;
        image = juce::ImageFileFormat::loadFrom (out);
    }
    return image;
}

/** Whether a frame of a picture strip stands somewhere in a snapshot, as a
    button draws it at rest: its opaque pixels, each channel within 3. */
bool showsFrame (const juce::Image& shot, const juce::String& symbol, int frame)
{
    const auto strip = KVPictures::get (symbol);
    if (! strip.isValid())
        return false;
    const int w = strip.getWidth(), h = strip.getHeight() / 2;   // the buttons' strips hold two frames
    std::vector<std::pair<juce::Point<int>, juce::Colour>> opaque;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const auto c = strip.getPixelAt (x, frame * h + y); c.getAlpha() == 255)
                opaque.emplace_back (juce::Point<int> (x, y), c);
    if (opaque.size() < 20)
        return false;
    const juce::Image::BitmapData pixels (shot, juce::Image::BitmapData::readOnly);
    for (int top = 0; top + h <= shot.getHeight(); ++top)
        for (int left = 0; left + w <= shot.getWidth(); ++left)
        {
            bool match = true;
            for (size_t i = 0; i < opaque.size() && match; ++i)
            {
                const auto& [at, colour] = opaque[i];
                const auto c = pixels.getPixelColour (left + at.x, top + at.y);
                match = std::abs (c.getRed() - colour.getRed()) <= 3 && std::abs (c.getGreen() - colour.getGreen()) <= 3
                        && std::abs (c.getBlue() - colour.getBlue()) <= 3;
            }
            if (match)
                return true;
        }
    return false;
}

/** What says which page a snapshot shows: in each group of buttons (page
    buttons, effect unit tabs, settings tabs), the one that must be lit. The
    windows shown over the editor (settings, sample editor) cover its page
    buttons: the settings window's own tab tells its page. */
struct ShownPage
{
    juce::String pageButton, unitTab, settingsTab;
};

ShownPage litButtonsFor (const juce::String& page)
{
    if (page == "compressor" || page == "echo" || page == "eq" || page == "reverb")
    {
        const juce::String tabs[] = { "fxTabComp", "fxTabEcho", "fxTabEq", "fxTabReverb" };
        const juce::StringArray units { "compressor", "echo", "eq", "reverb" };
        return { "pageButtonFx", tabs[units.indexOf (page)], {} };
    }
    if (page.startsWith ("settings-"))
    {
        const juce::StringArray names { "system", "midi", "sample", "riffer", "display", "about" };
        const juce::String tabs[] = { "System", "MIDI", "Sample", "Riffer", "Display", "About" };
        return { {}, {}, "settingsTab" + tabs[names.indexOf (page.fromFirstOccurrenceOf ("-", false, false))] };
    }
    const juce::StringArray pages { "main", "strum", "riff", "tab", "amp" };
    const juce::String buttons[] = { "pageButtonMain", "pageButtonStrum", "pageButtonRiff", "pageButtonTab", "pageButtonAmp" };
    return { pages.contains (page) ? buttons[pages.indexOf (page)] : juce::String(), {}, {} };
}

/** In a group of buttons, the asked one lit and no other: an empty name asks nothing. */
bool onlyLit (const juce::Image& shot, const juce::String& lit, const juce::StringArray& group)
{
    if (lit.isEmpty())
        return true;
    if (! showsFrame (shot, lit, 1))
        return false;
    for (const auto& other : group)
        if (other != lit && showsFrame (shot, other, 1))
            return false;
    return true;
}

bool showsPage (const juce::Image& shot, const juce::String& page)
{
    const auto shown = litButtonsFor (page);
    return onlyLit (shot, shown.pageButton, { "pageButtonMain", "pageButtonStrum", "pageButtonRiff", "pageButtonTab",
                                              "pageButtonAmp", "pageButtonFx" })
           && onlyLit (shot, shown.unitTab, { "fxTabComp", "fxTabEcho", "fxTabEq", "fxTabReverb" })
           && onlyLit (shot, shown.settingsTab, { "settingsTabSystem", "settingsTabMIDI", "settingsTabSample",
                                                  "settingsTabRiffer", "settingsTabDisplay", "settingsTabAbout" });
}
} // namespace

TEST (HostEditor, ASnapshotShowsTheEditorAndAMissingPageIsAnError)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    const auto out = juce::File::createTempFile (".png");
    const auto image = snapshot ({});
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1250);
    EXPECT_EQ (image.getHeight(), 580);
    EXPECT_GT (coloursIn (image), 4) << "the editor drew something";

    const auto refused = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName(),
                                            "--page", "no such page" });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("no page named")) << refused.output;
    EXPECT_FALSE (out.existsAsFile());

    const auto badSize = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName(),
                                            "--size", "wide" });
    EXPECT_EQ (badSize.exitCode, 2);
}

TEST (HostEditor, TheSampleEditorShowsEachTakesOwnTune)
{
    // The generated library tunes each take by whole semitones from where it
    // was recorded (-300 to 200 cents): the first rows of the sample editor
    // hold six different tunes, and their tune cells show six different texts.
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    installGeneratedLibrary();

    // The tune column's cells of the first 24 rows, as their dark text pixels.
    auto tuneTexts = [] (const juce::Image& image)
    {
        std::set<std::vector<bool>> texts;
        for (int row = 0; row < 24; ++row)
        {
            std::vector<bool> ink;
            for (int y = 87 + 26 * row; y < 111 + 26 * row; ++y)
                for (int x = 836; x < 932; ++x)
                    ink.push_back (image.getPixelAt (x, y).getRed() < 100);
            texts.insert (ink);
        }
        return texts;
    };
    const auto image = snapshot ({ "--page", "sample-editor" },
                                 [&tuneTexts] (const juce::Image& i) { return tuneTexts (i).size() > 1; });
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (tuneTexts (image).size(), 5u) << "-300, -200, -100, 0, 100 and 200 cents each read as itself";
}

TEST (HostEditor, EveryPageAndDialogIsPainted)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Each name the host can ask for: the pages, the effect units, and the
    // windows the editor shows over itself (browser, settings, sample editor,
    // MIDI learning). A page that fails to paint leaves a plain or black area,
    // or shows the page it was asked to leave.
    const char* const pages[] = { "main", "tab", "strum", "riff", "amp", "compressor", "echo", "eq", "reverb",
                                  "browser", "settings-system", "settings-midi", "settings-sample", "settings-riffer",
                                  "settings-display", "settings-about", "sample-editor", "midi-learn" };
    const auto mainPage = snapshot ({ "--page", "main" }, [] (const juce::Image& i) { return showsPage (i, "main"); });
    ASSERT_TRUE (mainPage.isValid());
    // The share of sampled pixels unlike another picture's; a page whose own
    // parts are still unpainted on a loaded machine is taken again.
    const auto share = [] (const juce::Image& image, const juce::Image& other)
    {
        int differing = 0, samples = 0;
        for (int y = 0; y < 580; y += 4)
            for (int x = 0; x < 1250; x += 4, ++samples)
                differing += image.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1 : 0;
        return (double) differing / samples;
    };
    std::vector<std::pair<juce::String, juce::Image>> settingsPages;
    for (const char* page : pages)
    {
        SCOPED_TRACE (page);
        const bool isMain = juce::String (page) == "main";
        const auto image = snapshot ({ "--page", page }, [&] (const juce::Image& i)
        {
            return paintedAtAll (i) && showsPage (i, page) && (isMain || share (i, mainPage) > 0.05);
        });
        ASSERT_TRUE (image.isValid());
        EXPECT_GE (image.getWidth(), 1250);
        EXPECT_GE (image.getHeight(), 580);
        EXPECT_GT (coloursIn (image), 20) << "painted, not a plain fill";
        EXPECT_TRUE (showsPage (image, page)) << "the page asked for is the page shown: its button or tab lit, no other";

        // No 32 x 32 square of the editor's own area left black (unpainted).
        bool blackSquare = false;
        for (int top = 0; top + 32 <= 580 && ! blackSquare; top += 32)
            for (int left = 0; left + 32 <= 1250 && ! blackSquare; left += 32)
            {
                bool black = true;
                for (int y = top; y < top + 32 && black; y += 2)
                    for (int x = left; x < left + 32 && black; x += 2)
                        black = (image.getPixelAt (x, y).getARGB() & 0xffffffu) == 0;
                blackSquare = black;
            }
        EXPECT_FALSE (blackSquare);

        if (! isMain)
            EXPECT_GT (share (image, mainPage), 0.05) << "shows more than the main page";
        if (juce::String (page).startsWith ("settings-"))
            settingsPages.emplace_back (page, image);
    }
    // The settings pages are told apart by what they show, not only by their tabs.
    for (size_t a = 0; a < settingsPages.size(); ++a)
        for (size_t b = a + 1; b < settingsPages.size(); ++b)
            EXPECT_GT (share (settingsPages[a].second, settingsPages[b].second), 0.01)
                << settingsPages[a].first << " and " << settingsPages[b].first << " look alike";
}

TEST (HostEditor, WhilePlayedNotesHoldTheKeyboardAndMeterShowThem)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    installGeneratedLibrary();

    auto quiet = snapshot ({ "--page", "main" });
    const auto playing = snapshot ({ "--page", "main", "--midi", writeChordFile().getFullPathName(), "--seconds", "1.5" });
    ASSERT_TRUE (quiet.isValid() && playing.isValid());

    // The low E key (note 40) of the on-screen keyboard, and a D key (note 38) that is not played.
    const auto lowE = juce::Point<int> (180 + 180 + 10, 290 + 153 + 70);
    const auto d = juce::Point<int> (180 + 140 + 10, 290 + 153 + 70);
    // The keys take the library's colours once it has loaded, which on a
    // loaded machine can come after the quiet picture was taken: it is taken
    // again then. A key drawn down while it is not played differs in every one.
    for (int retake = 0; retake < 3 && quiet.getPixelAt (d.x, d.y) != playing.getPixelAt (d.x, d.y); ++retake)
        quiet = snapshot ({ "--page", "main" });
    EXPECT_NE (quiet.getPixelAt (lowE.x, lowE.y), playing.getPixelAt (lowE.x, lowE.y)) << "the played key is down";
    EXPECT_EQ (quiet.getPixelAt (d.x, d.y), playing.getPixelAt (d.x, d.y)) << "the others are not";

    // The left meter bar's lowest row lights while the chord rings.
    const auto meter = juce::Point<int> (1175, 290 + 35 + 95);
    EXPECT_GT (playing.getPixelAt (meter.x, meter.y).getGreen(), quiet.getPixelAt (meter.x, meter.y).getGreen() + 60);
}

TEST (HostEditor, TheEQPageDrawnThroughOpenGLShowsWhatSoftwarePaintingShows)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    const auto software = snapshot ({ "--page", "eq" }, [] (const juce::Image& image) { return coloursInLowerHalf (image).size() > 8; });
    ASSERT_TRUE (software.isValid());

    // The lower half: its background comes from the GL's texture, its widgets
    // are composited over it. On a loaded machine the GL's first frames may
    // come late (a blank half, or widgets over no background yet): a picture
    // unlike the painted one is taken again, and a fault shows in every one.
    int far = 0, samples = 0;
    const auto gl = snapshot ({ "--page", "eq", "--gl" }, [&] (const juce::Image& image)
    {
        far = samples = 0;
        for (int y = 300; y < 575; y += 5)
            for (int x = 5; x < 1245; x += 7)
            {
                const auto a = software.getPixelAt (x, y), b = image.getPixelAt (x, y);
                ++samples;
                if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 24)
                    ++far;
            }
        return coloursInLowerHalf (image).size() > 8 && far < samples / 50;
    });
    ASSERT_TRUE (gl.isValid());
    EXPECT_GT (coloursInLowerHalf (gl).size(), 8) << "the page is not blank";
    EXPECT_LT (far, samples / 50) << "red and blue kept, page upright, widgets on top";
}

namespace
{
/** An X server of its own without the GLX extension, as on a machine without OpenGL. */
struct DisplayWithoutGL
{
    DisplayWithoutGL()
    {
        number = 200 + (int) (juce::Time::getMillisecondCounter() % 300);
        const auto name = ":" + juce::String (number);
        if (! server.start (juce::StringArray { "Xvfb", name, "-screen", "0", "1600x900x24", "-extension", "GLX", "-nolisten", "tcp" }, 0))
            return;
        const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (number));
        for (int i = 0; i < 100 && ! socket.exists(); ++i)
            juce::Thread::sleep (50);
        running = socket.exists() && server.isRunning();
    }
    ~DisplayWithoutGL() { server.kill(); }

    juce::ChildProcess server;
    int number = 0;
    bool running = false;
};

/** Sets DISPLAY for the children started while it lives. */
struct ScopedDisplay
{
    explicit ScopedDisplay (int number)
    {
        if (const char* old = std::getenv ("DISPLAY"))
            previous = old;
        ::setenv ("DISPLAY", (":" + juce::String (number)).toRawUTF8(), 1);
    }
    ~ScopedDisplay() { ::setenv ("DISPLAY", previous.toRawUTF8(), 1); }
    juce::String previous;
};
} // namespace

TEST (HostEditor, WithoutOpenGLTheEffectsPageIsPaintedInSoftwareAndTheHostCarriesOn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    DisplayWithoutGL display;
    if (! display.running)
        GTEST_SKIP() << "no Xvfb to start a display without GLX";

    const auto out = TestFolders::getRoot().getChildFile ("no-gl.png");
    HostRunner::Result made;
    juce::Image image;
    {
        const ScopedDisplay scoped (display.number);
        for (int attempt = 0; attempt < 3 && (! image.isValid() || coloursIn (image) <= 1); ++attempt)
        {
            out.deleteFile();
            made = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName(), "--page", "eq", "--gl" });
            image = juce::ImageFileFormat::loadFrom (out);
        }
    }
    EXPECT_EQ (made.exitCode, 0) << made.output;
    EXPECT_TRUE (made.output.contains ("OpenGL is not available")) << made.output;
    ASSERT_TRUE (image.isValid());

    // The EQ page's lower half holds its painted background, band points and widgets.
    juce::SortedSet<juce::uint32> colours;
    for (int y = 300; y < 575; y += 5)
        for (int x = 5; x < 1245; x += 7)
            colours.add (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 8) << "the page is painted";
}
