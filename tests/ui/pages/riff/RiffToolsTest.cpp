/*
 * Exercises the riff page's tools: the pitch-class circle, the dice panel, the bend map and the
 * scrolling viewer. Where a page is needed, RiffTools supplies a fresh one on an empty riff. The
 * tests drive the widgets through combo box ids, button clicks and hand-made mouse events, then
 * read the outcome from the riffer, the parameter list or painted pixels. Clicks are posted, so
 * messages have to be run after them, while the mouse events are direct calls that change a note's
 * bend points at once.
 */
#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "plugin/LocalPluginController.h"
#include "plugin/PluginProcessor.h"
#include "support/NoteSpy.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/riff/KVBendMap.h"
#include "ui/pages/riff/KVCircle.h"
#include "ui/pages/riff/KVRiffDicePanelV3.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/riff/KVRiffViewerV2.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** A riff page on a real processor, its riff emptied to two measures of 4/4 in 1/16. */
struct RiffTools
{
    // The riff gets its size and grid before the page is built on it, so the page's first layout
    // already has two measures.
    RiffTools()
    {
        auto& riff = *riffer().editedRiff;
        riff.clear();
        riff.measures = 2;
        riff.timeSignature = 2;
        riff.quantize = 2;
        riffer().riffInital (true);
        page = std::make_unique<KVRiffPanelV3> (riffer(), fixture.processor.get(), &list(), nullptr, nullptr);
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVRiffer& riffer() { return *list().riffer; }
    std::list<KVRiffNote>& lane (int l) { return *riffer().editedRiff->laneList (l); }

    /** A value set elsewhere (host, preset), shown at the controller's next refresh. */
    void setFromHost (int id, float value)
    {
        fixture.processor->setParameterFromGUI (id, value, nullptr);
        list().refreshFlaggedWidgets();
    }

    // The pitch classes come out in ascending order, so a list compared with this one has to be
    // sorted too.
    std::vector<int> maskBits()
    {
        std::vector<int> bits;
        for (int k = 0; k < 12; ++k)
            if (riffer().diceMask[k] != 0)
                bits.push_back (k);
        return bits;
    }

    // The panel receives raw pointers to the processor, the riffer and the page, so it must be
    // destroyed before this struct; the tests do that by declaring it after their RiffTools.
    std::unique_ptr<KVRiffDicePanelV3> makeDicePanel()
    {
        auto panel = std::make_unique<KVRiffDicePanelV3> (nullptr, fixture.processor.get(), &list(), &riffer(), page.get(),
                                                          nullptr);
        panel->resized();
        return panel;
    }

    /** A string note on lane 2 with a bend of the type, committed. */
    KVRiffNote& bentNote (int bendType)
    {
        // The note begins at step 4 and lives in the lane's std::list, so the returned reference
        // stays good while other notes come and go, but ends with the note itself. Undo, clearing
        // or loading a riff can end it.
        auto* n = riffer().addNote (4, 2, 5, 90, false);
        n->end = 7;
        n->setBendType (bendType);
        riffer().riffModified();
        return *n;
    }

    ProcessorFixture fixture;
    // Declared after the fixture so that it is destroyed first: the page holds pointers into the
    // processor that the fixture owns.
    std::unique_ptr<KVRiffPanelV3> page;
};

// The whole distance is covered by one mouseDrag, so a target sees the end point without any
// positions in between. The press point goes along with each event, and the release carries no
// button.
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    c.mouseDown (kittest::mouse (c, from, juce::ModifierKeys::leftButtonModifier, from));
    c.mouseDrag (kittest::mouse (c, to, juce::ModifierKeys::leftButtonModifier, from, true));
    c.mouseUp (kittest::mouse (c, to, {}, from, true));
}

/** A strip of frames in distinct solid colours, to tell which frame was drawn. */
juce::Image solidStrip (int w, int h, int frames)
{
    // Frames are stacked downwards, frame k starting at y = k * h. Red grows by 20 a frame and
    // stays within a byte up to frame 12 (250), so the twelve frames used here all differ.
    juce::Image strip (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8) (20 * k + 10), (juce::uint8) (200 - 10 * k), 77));
        g.fillRect (0, k * h, w, h);
    }
    return strip;
}
} // namespace

// The pitch-class circle ------------------------------------------------------------

TEST (PitchClassCircle, DrawsTheLitSectorsOverTheRing)
{
    // The frames are opaque and as large as the circle, so the last one drawn hides the others:
    // with 0, 4 and 7 lit, the centre pixel shows frame 7.
    struct Case { std::vector<int> lit; int expectedFrame; };   // -1: only the ring
    const Case cases[] = { { {}, -1 }, { { 3 }, 3 }, { { 0, 4, 7 }, 7 }, { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 11 } };
    const auto strip = solidStrip (148, 148, 12);
    for (const auto& c : cases)
    {
        uint8_t states[12] = {};
        for (int k : c.lit)
            states[k] = 1;
        KVCircle circle (12, states, 30.0);
        circle.backgroundImage = juce::Image (juce::Image::ARGB, 148, 148, true);
        circle.backgroundImage.clear (circle.backgroundImage.getBounds(), juce::Colours::black);
        circle.segmentImages = strip;
        circle.setSize (148, 148);
        juce::Image out (juce::Image::ARGB, 148, 148, true);
        juce::Graphics g (out);
        circle.paint (g);
        // The sample is taken 5 pixels inside the expected frame, for frame 7 at y = 148 * 7 + 5 =
        // 1041.
        const auto expected = c.expectedFrame < 0 ? juce::Colours::black : strip.getPixelAt (5, 148 * c.expectedFrame + 5);
        EXPECT_EQ (out.getPixelAt (74, 74).getARGB(), expected.getARGB()) << c.lit.size() << " lit";
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (circle.isLit (k), std::find (c.lit.begin(), c.lit.end(), k) != c.lit.end());
    }
}

// The dice panel ------------------------------------------------------------------

TEST (DicePanel, TheTemplateIsShownInTheChosenKey)
{
    struct Case { int key; int templateIndex; std::vector<int> bits; };
    // Each list is the template's intervals moved up by the key, modulo 12, then sorted: the "7"
    // in A is 0, 4, 7, 10 plus 9, which gives 9, 1, 4, 7 and is listed as 1, 4, 7, 9.
    const Case cases[] = {
        { 4, 0, { 4, 8, 11 } },        // "M" in E: E, G#, B
        { 0, 1, { 0, 3, 7 } },         // "m" in C
        { 9, 2, { 1, 4, 7, 9 } },      // "7" in A: A, C#, E, G
        { 2, 8, { 2, 9 } },            // "Power" in D
        { 11, 5, { 1, 6, 11 } },       // "sus2" in B: B, C#, F#
    };
    for (const auto& c : cases)
    {
        RiffTools t;
        auto panel = t.makeDicePanel();
        // Box ids start at 1 because JUCE keeps 0 for "nothing selected"; parameter 49 and the
        // riffer's fields count from 0, hence the + 1 here and below.
        panel->getKeyBox().setSelectedId (c.key + 1, juce::sendNotificationSync);
        EXPECT_EQ ((int) t.list().getParameter (49), c.key);
        panel->getTemplateBox().setSelectedId (c.templateIndex + 1, juce::sendNotificationSync);
        EXPECT_EQ (t.riffer().diceKey, c.key);
        EXPECT_EQ (t.riffer().diceTemplateId, c.templateIndex);
        EXPECT_EQ (t.maskBits(), c.bits) << "template " << c.templateIndex << " key " << c.key;
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ (panel->getNoteCircle().isLit (k), t.riffer().diceMask[k] != 0);
    }
}

TEST (DicePanel, TheRifferStartsOnMadd9AndTheKeyTurnsItsMask)
{
    RiffTools t;
    auto panel = t.makeDicePanel();
    EXPECT_EQ (panel->getTemplateBox().getSelectedId(), 13);
    EXPECT_EQ (panel->getTemplateBox().getText(), "madd9");
    EXPECT_EQ (panel->getTemplateBox().getNumItems(), KVRiffDicePanelV3::numTemplates);
    panel->getTemplateBox().setSelectedId (1, juce::sendNotificationSync);   // "M"
    const int key = t.riffer().diceKey;
    // The same key again leaves the mask alone; the host turning the key rotates it.
    const auto before = t.maskBits();
    panel->getKeyBox().setSelectedId (key + 1, juce::sendNotificationSync);
    EXPECT_EQ (t.maskBits(), before);
    t.setFromHost (49, (float) ((key + 2) % 12));
    EXPECT_EQ (panel->getKeyBox().getSelectedId(), (key + 2) % 12 + 1);
    std::vector<int> turned;
    for (int b : before)
        turned.push_back ((b + 2) % 12);
    // Turning can carry a pitch class past 11 and break the order: 4, 8, 11 becomes 6, 10, 1,
    // while maskBits reports 1, 6, 10.
    std::sort (turned.begin(), turned.end());
    EXPECT_EQ (t.maskBits(), turned);
}

TEST (DicePanel, BoundBoxesShowAndWriteTheirParameters)
{
    struct Case { int parameter; int value; std::function<int (KVRiffer&)> field; int fieldValue; };
    // The riffer's field is not always the parameter's own number: 48 is stored plus one (16
    // becomes 17), 50 unchanged, and 51 times five (10 becomes 50).
    const Case cases[] = {
        { 48, 16, [] (KVRiffer& r) { return (int) r.diceNoteCount; }, 17 },   // "Random"
        { 48, 3, [] (KVRiffer& r) { return (int) r.diceNoteCount; }, 4 },
        { 50, 2, [] (KVRiffer& r) { return (int) r.diceStyle; }, 2 },
        { 51, 10, [] (KVRiffer& r) { return (int) r.diceVelocityVariation; }, 50 },
    };
    for (const auto& c : cases)
    {
        RiffTools t;
        auto panel = t.makeDicePanel();
        auto& box = c.parameter == 48 ? panel->getNoteCountBox()
                  : c.parameter == 50 ? panel->getStyleBox() : panel->getVelocityVariationBox();
        // The box opens on the parameter's value ...
        EXPECT_EQ (box.getSelectedId(), (int) t.list().getParameter (c.parameter) + 1);
        // ... writes the user's choice ...
        box.setSelectedId (c.value + 1, juce::sendNotificationSync);
        EXPECT_EQ ((int) t.list().getParameter (c.parameter), c.value);
        EXPECT_EQ (c.field (t.riffer()), c.fieldValue);
        // ... and follows a change made elsewhere at the next refresh.
        t.setFromHost (c.parameter, 1.0f);
        // Parameter value 1 is id 2. None of the cases chooses 1 beforehand, so the box has to
        // move to pass.
        EXPECT_EQ (box.getSelectedId(), 2) << c.parameter;
    }
}

TEST (DicePanel, AGeneratedRiffPlaysThroughTheRiffer)
{
    RiffTools t;
    t.fixture.prepare (44100.0);
    auto panel = t.makeDicePanel();
    // Id 8 is parameter value 7, which the riffer keeps as a count of 8. The test only asks for
    // more than zero notes, as it does not rely on the exact number.
    panel->getNoteCountBox().setSelectedId (8, juce::sendNotificationSync);   // eight notes
    const int before = t.riffer().historyPosition;
    panel->getGenerateButton().triggerClick();
    kittest::runMessages (20);
    int notes = 0;
    for (int l = 0; l < 6; ++l)
        notes += (int) t.lane (l).size();
    EXPECT_GT (notes, 0);
    EXPECT_EQ (t.riffer().historyPosition, before + 1);
    EXPECT_FALSE (t.riffer().editedRiff->saved);

    // The page takes the new riff in on the controller's refresh.
    t.page->applyGuiFlag (kgFlagRiffChanged);
    EXPECT_TRUE (t.page->getGrid().getSelection().empty());

    // It plays: the first note the engine is asked for is the riff's first string note.
    const KVRiffNote* first = nullptr;
    // Lanes are searched from 0 to 5 with a strict comparison, so of several notes with the same
    // begin the one in the lowest lane is kept.
    for (int l = 0; l < 6; ++l)
        for (const auto& n : t.lane (l))
            if (first == nullptr || n.begin < first->begin)
                first = &n;
    ASSERT_NE (first, nullptr);
    NoteSpy spy (t.fixture.processor->getInstrument());
    t.fixture.process (512);
    t.list().setParameter (409, 1.0f);
    // At most 200 blocks of 512 samples are run, about 2.3 seconds at 44100 Hz, and the loop stops
    // at the first block that yields a note. Parameter 409 is put back before the assertion, which
    // may leave the test.
    for (int i = 0; i < 200 && spy.played.empty(); ++i)
        t.fixture.process (512);
    t.list().setParameter (409, 0.0f);
    ASSERT_FALSE (spy.played.empty());
    EXPECT_EQ (spy.played.front().second, first->fret);
}

// The bend map ----------------------------------------------------------------------

TEST (BendMap, DragsMoveThePointsTheBendTypeAllows)
{
    // Positions map to x = 34 + 340 * position: 0.5 is x 204, 0.25 is 119 and 0.75 is 289. Points
    // sit 26 pixels apart per value, with 0 at y 151 and 4 at y 47.
    struct Case
    {
        const char* what;
        int bendType, fromX, fromY, toX, toY;
        std::vector<int> values;
        std::vector<double> positions;
    };
    // The rows cover refused moves too. The start of type 1 moves sideways but not up, and neither
    // onto the peak (x 200) nor the peak past the end (x 400) is accepted. In type 2 the two
    // plateau points change value together, while the release end slides to (323 - 34) / 340 =
    // 0.85 and keeps its 0.
    const Case cases[] = {
        { "peak to y 110", 1, 204, 47, 204, 110, { 0, 2 }, { 0.0, 0.5 } },
        { "peak to y 73", 1, 204, 47, 204, 73, { 0, 4 }, { 0.0, 0.5 } },
        { "peak to y 157", 1, 204, 47, 204, 157, { 0, 4 }, { 0.0, 0.5 } },
        { "start up", 1, 34, 151, 34, 99, { 0, 4 }, { 0.0, 0.5 } },
        { "start right", 1, 34, 151, 68, 151, { 0, 4 }, { 0.1, 0.5 } },
        { "start onto the peak", 1, 34, 151, 200, 151, { 0, 4 }, { 0.0, 0.5 } },
        { "peak past the end", 1, 204, 47, 400, 47, { 0, 4 }, { 0.0, 0.5 } },
        { "plateau down", 2, 119, 47, 119, 110, { 0, 2, 2, 0 }, { 0.0, 0.25, 0.5, 0.75 } },
        { "release end up", 2, 289, 151, 323, 47, { 0, 4, 4, 0 }, { 0.0, 0.25, 0.5, 0.85 } },
        { "release start down", 3, 34, 47, 34, 140, { 1, 0 }, { 0.0, 0.5 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RiffTools t;
        auto& note = t.bentNote (c.bendType);
        KVBendMap map (nullptr, t.riffer().editedRiff, &note);
        drag (map, { (float) c.fromX, (float) c.fromY }, { (float) c.toX, (float) c.toY });
        // Stops here on a different number of points, since the loop indexes the note's points by
        // the expected list.
        ASSERT_EQ (note.bendPoints.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            EXPECT_EQ (note.bendPoints[i].value, c.values[i]) << "point " << i;
            EXPECT_NEAR (note.bendPoints[i].position, c.positions[i], 1e-9) << "point " << i;
        }
    }
}

TEST (BendMap, DragValuesByHeight)
{
    // The pairs sit on both sides of each border: 41 to 78 is 4, 79 to 104 is 3, 105 to 130 is 2,
    // 131 to 156 is 1. Outside that the answer is -1, which leaves the value as it was, as the
    // drag to y 157 above shows.
    const std::pair<int, int> cases[] = { { 40, -1 }, { 41, 4 }, { 78, 4 }, { 79, 3 }, { 104, 3 }, { 105, 2 },
                                          { 130, 2 }, { 131, 1 }, { 156, 1 }, { 157, -1 }, { 158, -1 } };
    for (auto [y, value] : cases)
        EXPECT_EQ (KVBendMap::valueForDrag (y), value) << "y " << y;
}

TEST (BendMap, OnlyTheBottomBandMovesTheWindow)
{
    RiffTools t;
    auto& note = t.bentNote (1);
    KVBendMap map (nullptr, t.riffer().editedRiff, &note);
    map.setTopLeftPosition (100, 100);
    drag (map, { 300.0f, 151.0f }, { 330.0f, 171.0f });   // misses every point above the band
    EXPECT_EQ (map.getPosition(), juce::Point<int> (100, 100));
    // Two pixels lower the press lands in the band, and the window moves by the mouse's way: 100 +
    // 30 and 100 + 20.
    drag (map, { 300.0f, 153.0f }, { 330.0f, 173.0f });
    EXPECT_EQ (map.getPosition(), juce::Point<int> (130, 120));

    // A note without a bend picks nothing.
    note.setBendType (0);
    // The press goes exactly where the start point of the earlier bend was, so -1 cannot come from
    // a mere miss.
    map.mouseDown (kittest::mouse (map, { 34.0f, 151.0f }, juce::ModifierKeys::leftButtonModifier, { 34.0f, 151.0f }));
    EXPECT_EQ (map.getSelectedPoint(), -1);
}

TEST (BendMap, NeverTouchesANoteThatLeftTheRiff)
{
    struct Case { const char* what; std::function<void (RiffTools&)> remove; };
    const Case cases[] = {
        { "riff emptied", [] (RiffTools& t) { t.riffer().editedRiff->clear(); } },
        { "note erased", [] (RiffTools& t) { t.riffer().removeNote (4, 2, false); } },
        { "another riff loaded", [] (RiffTools& t) { *t.riffer().editedRiff = KVRiff(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RiffTools t;
        auto& note = t.bentNote (1);
        KVBendMap map (nullptr, t.riffer().editedRiff, &note);
        ASSERT_EQ (map.getNote(), &note);
        // From here on note may refer to a destroyed element, so the test only asks the map and
        // does not touch note again.
        c.remove (t);
        EXPECT_EQ (map.getNote(), nullptr);
        juce::Image out (juce::Image::ARGB, KVBendMap::width, KVBendMap::height, true);
        juce::Graphics g (out);
        map.paint (g);
        // This press would pick the peak of a type 1 bend if the map still had its note; painting
        // and dragging both have to cope without one.
        drag (map, { 204.0f, 47.0f }, { 204.0f, 110.0f });
        EXPECT_EQ (map.getSelectedPoint(), -1);
    }
}

TEST (BendMap, ThePageRetargetsItWithTheSelectionAndLetsGoOnUndoAndLoad)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the bend editor is a desktop window";
    RiffTools t;
    auto& note = t.bentNote (1);
    auto& grid = t.page->getGrid();
    // The page offers the bend editor according to the selection, so the bent note must be
    // selected, and messages run, before the button can be expected.
    grid.selectAll();
    kittest::runMessages (30);
    ASSERT_TRUE (t.page->getBendEditorButton().isVisible());
    t.page->getBendEditorButton().triggerClick();
    kittest::runMessages (30);
    auto* map = t.page->getBendMap();
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getNote(), &note);

    // A drag is recorded as one edit of the riff.
    const int before = t.riffer().historyPosition;
    drag (*map, { 204.0f, 47.0f }, { 204.0f, 110.0f });
    kittest::runMessages (30);
    EXPECT_EQ (t.riffer().historyPosition, before + 1);
    // The history entry holds its own copy of the riff; y 110 lies in the band for 2, so the
    // recorded peak must read 2 and not the former 4.
    EXPECT_EQ (t.riffer().history[t.riffer().historyPosition]->laneList (2)->front().bendPoints[1].value, 2);

    // Undo replaces the riff's notes: the window lets go of the note.
    grid.editOperation (KVRiffMapV2::undoOp);
    kittest::runMessages (30);
    EXPECT_EQ (map->getNote(), nullptr);
    drag (*map, { 204.0f, 47.0f }, { 204.0f, 110.0f });
    EXPECT_FALSE (t.page->getBendEditorButton().isVisible());

    // Selecting a string note again shows it; loading another riff lets go of it.
    grid.editOperation (KVRiffMapV2::redoOp);
    // Redo alone is not relied on to select anything. The same open window is expected to take up
    // the newly selected note, without a second click on the button.
    grid.selectAll();
    kittest::runMessages (30);
    ASSERT_NE (map->getNote(), nullptr);
    *t.riffer().editedRiff = KVRiff();
    t.page->applyGuiFlag (kgFlagRiffChanged);
    EXPECT_EQ (map->getNote(), nullptr);

    // Its close button empties the page's slot.
    map->getCloseButton().triggerClick();
    // After this the window is gone from the page, so map must not be used any more.
    kittest::runMessages (30);
    EXPECT_EQ (t.page->getBendMap(), nullptr);
}

TEST (DicePanel, ThePageKeepsOneWindowAndClosesItWithItself)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the dice window is a desktop window";
    RiffTools t;
    t.page->getDiceButton().triggerClick();
    kittest::runMessages (30);
    auto* first = t.page->getDicePanel();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isOnDesktop());
    t.page->getDiceButton().triggerClick();
    kittest::runMessages (30);
    // The second click must find the open window again instead of making another, hence the
    // comparison of pointers.
    EXPECT_EQ (t.page->getDicePanel(), first);

    first->getCloseButton().triggerClick();
    kittest::runMessages (30);
    EXPECT_EQ (t.page->getDicePanel(), nullptr);
    t.page->getDiceButton().triggerClick();
    kittest::runMessages (30);
    // Only checked for being there: a new panel may well get the address of the closed one, so
    // comparing it with first would prove nothing.
    ASSERT_NE (t.page->getDicePanel(), nullptr);
    t.page.reset();   // the page takes its windows with it
}

// The riff viewer ---------------------------------------------------------------------

TEST (RiffViewer, TheViewJumpsOnlyNearItsEdges)
{
    struct Case { int x, viewX, gridWidth, expected; };
    // A jump puts x in the middle of the 1088 pixel view, so 1050 gives 1050 - 544 = 506 and 1020
    // gives 476; a negative result becomes 0. The row for 2100 departs from this: centring would
    // give 1556, but 2060 is expected, beyond the last full view at 2177 - 1088 = 1089.
    const Case cases[] = {
        { 0, 0, 2177, 0 },          // the start: nothing to do
        { 500, 0, 2177, 0 },        // inside the view
        { 1050, 0, 2177, 506 },     // near the right edge: to the middle
        { 2100, 1000, 2177, 2060 }, // near the end of the grid: just past it
        { 0, 1000, 2177, 0 },       // wrapped round to the start
        { 1020, 1000, 2177, 476 },  // near the left edge
        { 1500, 1000, 2177, 1000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVRiffViewerV2::followViewX (c.x, c.viewX, 1088, c.gridWidth), c.expected) << c.x << " from " << c.viewX;
}

TEST (RiffViewer, FramesTheGridAndFollowsTheSelection)
{
    RiffTools t;
    auto& viewer = t.page->getViewer();
    EXPECT_EQ (viewer.getBounds(), juce::Rectangle<int> (40, 49, 1168, 165));
    EXPECT_EQ (t.page->getViewport().getBounds(), juce::Rectangle<int> (47, 0, 1088, 165));
    // Two measures are 32 steps of 34 pixels, exactly the width of the viewport.
    EXPECT_EQ (t.page->getGrid().getWidth(), 1088);   // two measures: nothing scrolls

    // Four measures make the grid wider than the view, and step 40 starts at x 1360, outside the
    // first 1088 pixels. Without both, there would be nothing to scroll to.
    t.page->changeMeasures (4);
    t.riffer().addNote (40, 1, 3, 90, false);
    t.page->getGrid().selectAll();
    // The same flag is sent with scrolling off and then on, so the move to 1360 - 544 = 816 can
    // only come from the switch.
    t.list().riffAutoScroll = false;
    t.page->applyGuiFlag (kgFlagRiffPosition);
    EXPECT_EQ (t.page->getViewport().getViewPositionX(), 0);
    t.list().riffAutoScroll = true;
    t.page->applyGuiFlag (kgFlagRiffPosition);
    EXPECT_EQ (t.page->getViewport().getViewPositionX(), 34 * 40 - 544);
}

TEST (RiffViewer, StringNamesSitBesideTheirLanes)
{
    struct Case { int strings; std::vector<int> dotYs; };
    const Case cases[] = { { 6, { 49, 61, 73, 85, 97, 109 } }, { 4, { 49, 67, 85, 103 } } };
    for (const auto& c : cases)
    {
        RiffTools t;
        t.riffer().stringCount = c.strings;
        juce::Image out (juce::Image::ARGB, KVRiffViewerV2::width, KVRiffViewerV2::height, true);
        {
            // The inner block ends the Graphics before any pixel is read, so that all drawing has
            // reached the image.
            juce::Graphics g (out);
            t.page->getViewer().paint (g);
        }
        std::vector<int> ys;
        // Walks down one pixel column and notes the top row of each mark. A row counts as a new
        // mark only when it is at least 4 below the last noted one: after 49, rows 50 to 52 are
        // passed over.
        for (int y = 0; y < KVRiffViewerV2::height; ++y)
            if (out.getPixelAt (36, y).getAlpha() > 0 && (ys.empty() || ys.back() < y - 3))
                ys.push_back (y);
        EXPECT_EQ (ys, c.dotYs) << c.strings << " strings";
        t.riffer().stringCount = 6;
    }
}
