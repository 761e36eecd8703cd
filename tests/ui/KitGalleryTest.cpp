/*
 * Checks the gallery that draws the interface's widgets, mainly by comparing pictures pixel by
 * pixel. A processor fixture supplies the parameters and translations, a gallery is built on top
 * of it, and its rendering is compared with another state, with an alert box painted here, or with
 * the picture the separate tool writes. The last test looks at the recorded glyphs instead, to
 * find characters a font cannot draw. The tests with an alert box are skipped where there is no
 * display.
 */
#include "DrawList.h"
#include "KitGallery.h"
#include "KitTestSupport.h"
#include "plugin/KVLocalisedStrings.h"
#include "support/ChildProgram.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"
#include "ui/foundation/KVAlertWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    // Only the area of the first picture is scanned, so whatever a larger second one has beyond it
    // goes uncounted. Where sizes might differ, compare the bounds first.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

/** The outline a character draws in a font: a character the font lacks draws its missing-glyph box. */
juce::String outlineOf (const juce::Font& font, juce::juce_wchar c)
{
    juce::GlyphArrangement glyphs;
    // Each character is laid out alone at the same origin, so two results are equal only when the
    // drawn shapes are.
    glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path.toString();
}

/** The interface in Chinese while it lives, as the product selects it. */
struct ChineseInterface
{
    // The language belongs to the whole program and not to this object, so the destructor puts
    // English back even when a failed assertion leaves the test early. Create it after the
    // processor fixture, which installs the translations.
    ChineseInterface() { KVLocalisedStrings::selectLanguage ("Chinese"); }
    ~ChineseInterface() { KVLocalisedStrings::selectLanguage ("English"); }
};
} // namespace

TEST (KitGallery, DrawsEveryWidgetAndFollowsTheParameters)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KitGallery gallery (*fixture.processor, list);
    const auto before = gallery.render();
    ASSERT_EQ (before.getWidth(), KitGallery::galleryWidth);

    // Not blank: many colours, not one flat fill.
    juce::SortedSet<juce::uint32> colours;
    // Sampling every third pixel both ways keeps this quick, and the set drops repeats, so its
    // size is the number of distinct colours.
    for (int y = 0; y < before.getHeight(); y += 3)
        for (int x = 0; x < before.getWidth(); x += 3)
            colours.add (before.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200);

    fixture.processor->setParameterFromGUI (2, 0.1f, nullptr);    // master volume: knob, read-out, meters
    fixture.processor->setParameterFromGUI (9, 1.0f, nullptr);    // doubling on: the lamp lights
    fixture.processor->setParameterFromGUI (32, 5.0f, nullptr);   // another quantize
    // The widgets take the new values only here. Rendering before this call could still draw the
    // old ones.
    list.refreshFlaggedWidgets();
    const auto after = gallery.render();
    EXPECT_GT (differingPixels (before, after), 500);
}

TEST (KitGallery, ShowsTheProductsOwnAlertBox)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "an alert box is a window and needs a display (the test script starts Xvfb)";
    ProcessorFixture fixture;
    KitGallery gallery (*fixture.processor, fixture.processor->getParameterList());
    const auto shown = gallery.render().getClippedImage (KitGallery::alertBoxArea());

    // The same question in a box of its own, over the gallery's backdrop.
    KVAlertWindow box ("Unsaved chords", juce::translate ("Unsaved changes will be lost. Do you want to proceed?"), true);
    // Off the desktop, the box is an ordinary component and can be painted straight into a
    // picture.
    box.removeFromDesktop();
    juce::Image own (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (own);
        // The backdrop goes down first so that pixels the box leaves partly clear blend with the
        // same colour as in the gallery.
        g.fillAll (juce::Colour (0xffe2e4e7));
        box.paintEntireComponent (g, true);
    }
    // A clipped picture counts its bounds from 0, 0, so this compares sizes and not places.
    ASSERT_EQ (shown.getBounds(), own.getBounds());
    EXPECT_EQ (differingPixels (shown, own), 0) << "the gallery draws the alert box the product shows";
    EXPECT_GT (differingPixels (shown, juce::Image (juce::Image::ARGB, 460, 180, true)), 20000) << "not an empty place";
}

TEST (KitGallery, TheToolDrawsTheGalleryWithItsAlertBoxUnderTheTestDisplay)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the tool shows an alert box, a window: it runs as the README gives it, under Xvfb with twm";
    const auto png = TestFolders::getRoot().getChildFile ("gallery.png");
    const auto run = ChildProgram::run (KGRT_KIT_GALLERY_PATH, { "--out", png.getFullPathName() });
    // The run must succeed before its picture is read: a tool that failed has its output shown
    // here instead of a confusing message about the image.
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (png.getFullPathName())) << "it says where the picture is: " << run.output;
    const auto written = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (written.isValid()) << "no PNG at " << png.getFullPathName();

    // The gallery as drawn here, with the product's alert box in its place:
    // the tool made the box as a window of its own on the display.
    ProcessorFixture fixture;
    KitGallery gallery (*fixture.processor, fixture.processor->getParameterList());
    const auto drawnHere = gallery.render();
    ASSERT_EQ (written.getBounds(), drawnHere.getBounds());
    // The sizes of the whole pictures must agree, but only the alert box is compared pixel by
    // pixel. PNG loses nothing, so no difference at all is allowed.
    EXPECT_EQ (differingPixels (written.getClippedImage (KitGallery::alertBoxArea()),
                                drawnHere.getClippedImage (KitGallery::alertBoxArea())), 0);
}

TEST (KitGallery, SectionTitlesUnderTheChineseTranslationDrawNoBoxes)
{
    ProcessorFixture fixture;   // installs the translations
    ChineseInterface chinese;
    // The titles are translated while Chinese is selected and listed in the order of the gallery's
    // child components, since the loop below pairs them by index.
    const juce::String titles[] = { juce::translate ("Dark").toUpperCase(), juce::translate ("First generation").toUpperCase(),
                                    juce::translate ("White").toUpperCase(),
                                    juce::translate ("White").toUpperCase() + " - DIALOGS" };
    ASSERT_NE (titles[2], "WHITE") << "the Chinese translation is installed";
    KitGallery gallery (*fixture.processor, fixture.processor->getParameterList());
    ASSERT_EQ (gallery.getNumChildComponents(), 4) << "three skins' panels and the dialogs";
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (titles[i]);
        // The title band above the widgets' cells: each glyph in the face it is drawn in.
        const auto drawn = kittest::DrawList::of (*gallery.getChildComponent (i));
        int glyphs = 0;
        // One title may be drawn in several faces when a font has to borrow glyphs from another,
        // so each distinct face is kept once.
        std::vector<juce::Font> faces;
        for (const auto& glyph : drawn.glyphs)
        {
            if (glyph.at.y >= 32.0f)
                continue;   // the widgets' captions
            ++glyphs;
            if (std::find (faces.begin(), faces.end(), glyph.font) == faces.end())
                faces.push_back (glyph.font);
        }
        // Spaces draw no glyph and are left out of the count: the ending of the last title, -
        // DIALOGS, adds 8. A mismatch means the band of 32 pixels caught something other than the
        // title.
        ASSERT_EQ (glyphs, titles[i].removeCharacters (" ").length()) << "the title's glyphs";
        for (const auto& face : faces)
        {
            // U+E7FF lies in Unicode's private use area, where no standard character is assigned,
            // so its outline serves as the face's missing-glyph box.
            const auto missingBox = outlineOf (face, 0xe7ff);
            juce::String boxes;
            // The pointer moves by whole characters, not bytes, so a Chinese character is tested
            // as one. Collecting the failures lets one message name them together.
            for (auto p = titles[i].getCharPointer(); ! p.isEmpty(); ++p)
                if (*p != ' ' && outlineOf (face, *p) == missingBox)
                    boxes += juce::String::charToString (*p);
            EXPECT_TRUE (boxes.isEmpty()) << "drawn as boxes in " << face.getTypefaceName() << ": " << boxes;
        }
    }
}
