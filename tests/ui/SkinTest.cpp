// The skins' geometry and colours, painted into images or asked directly.

#include "KitTestSupport.h"

#include "plugin/KVLocalisedStrings.h"
#include "ui/foundation/KVComboBoxV1.h"
#include "ui/foundation/KVLookAndFeel.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVMultipleSlidersV1.h"
#include "ui/foundation/KVSpinner.h"
#include "ui/foundation/KVString.h"
#include "ui/foundation/KVWindowWhite.h"
#include "ui/foundation/WhiteComponent.h"

#include <gtest/gtest.h>

// The thumb starts at x 30 and is 50 long, so x 55 lies on it and x 20 before it. The last two
// arguments of drawScrollbar are mouse over and mouse down.
TEST (Skins, TheDarkScrollBarIsAThinThumbThatLightensUnderTheMouse)
{
    auto& skin = KVLookAndFeelV1::getDefault();
    juce::ScrollBar bar (false);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setLookAndFeel (&skin);
    juce::Image image (juce::Image::ARGB, 100, 15, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        skin.drawScrollbar (g, bar, 0, 0, 100, 15, false, 30, 50, false, false);
    }
    EXPECT_EQ (image.getPixelAt (55, 7).getARGB(), 0xff3c3c3cu);
    EXPECT_EQ (image.getPixelAt (55, 3).getAlpha(), 0) << "the thumb is 5 pixels high at y 5";
    EXPECT_EQ (image.getPixelAt (20, 7).getAlpha(), 0) << "nothing before the thumb's start";
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        skin.drawScrollbar (g, bar, 0, 0, 100, 15, false, 30, 50, true, false);
    }
    EXPECT_EQ (image.getPixelAt (55, 7).getARGB(), 0xff636363u);
    bar.setLookAndFeel (nullptr);
    EXPECT_EQ (skin.getDefaultScrollbarWidth(), 15);
    EXPECT_EQ (KVLookAndFeel::getDefault().getDefaultScrollbarWidth(), 12);
}

// Sizes are asked of the skin directly, with no menu open: a separator has a fixed 150 by 24, and
// an item is as wide as its text, rounded up, plus 44 pixels.
TEST (Skins, PopupItemsAndListBoxTextAreSizedByTheDarkSkin)
{
    auto& skin = KVLookAndFeelV1::getDefault();
    int w = 0, h = 0;
    skin.getIdealPopupMenuItemSize ("", true, 15, w, h);
    EXPECT_EQ (w, 150);
    EXPECT_EQ (h, 24);
    skin.getIdealPopupMenuItemSize ("Rock", false, 15, w, h);
    EXPECT_EQ (w, (int) std::ceil (skin.getPopupMenuFont().getStringWidthFloat ("Rock")) + 44);
    // The key is matched whole and without regard to case: KBMODE passes, kbModes with its extra
    // letter does not.
    EXPECT_TRUE (KVLookAndFeelV1::isModeKey ("KBMODE"));
    EXPECT_FALSE (KVLookAndFeelV1::isModeKey ("kbModes"));

    // A mode item, in any case, is measured on its translation in the Chinese dialog face.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("\"kbMode\" = \"Keyboard Mode\"\n", false));
    // The width now comes from "Keyboard Mode", not from the key, as the mapping above is in
    // force; the skin must translate before it measures.
    skin.getIdealPopupMenuItemSize ("KBMODE", false, 15, w, h);
    const auto cn = KVLookAndFeelWhite::textCNFontInfo_.getFont();
    EXPECT_EQ (w, (int) std::ceil (cn.getStringWidthFloat ("Keyboard Mode")) + 44);
    // The mappings are global to the process; null removes them and deletes the object handed over
    // above, so later tests see untranslated text.
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    struct Case { int width; const char* name; int labelWidth; float fontHeight; };
    // From a width of 60 the label gives up 20 pixels: 59 stays 59, 60 becomes 40 and 120 becomes
    // 100. Two names get the smaller font of 14, matched by case, so SeqQuantizeBox keeps 16.
    const Case cases[] = { { 59, "box", 59, 16.0f }, { 60, "box", 40, 16.0f }, { 120, "seqQuantizeBox", 100, 14.0f },
                           { 120, "SeqQuantizeBox", 100, 16.0f }, { 120, "seqTimeSignatureBox", 100, 14.0f } };
    for (const auto& c : cases)
    {
        juce::ComboBox box (c.name);
        box.setSize (c.width, 26);
        juce::Label label;
        skin.positionComboBoxText (box, label);
        EXPECT_EQ (label.getWidth(), c.labelWidth) << c.width << " " << c.name;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight) << c.name;
    }
    KVComboBoxV1 pictures (nullptr, nullptr, 0);
    pictures.setSize (80, 26);
    juce::Label label;
    skin.positionComboBoxText (pictures, label);
    EXPECT_TRUE (label.getBounds().isEmpty());
}

// The text is a row of upright strokes, and the highest alpha found anywhere stands for the alpha
// it is drawn at. The two states are compared with each other, so the font's own smoothing matters
// little.
TEST (Skins, ADisabledLabelDrawsAtHalfAlpha)
{
    juce::Label label ({}, "||||||||||||||");
    label.setLookAndFeel (&KVLookAndFeelV1::getDefault());
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (100, 20);
    auto brightest = [] (const juce::Image& image) {
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());
        return most;
    };
    const int enabled = brightest (kittest::paint (label));
    label.setEnabled (false);
    const int disabled = brightest (kittest::paint (label));
    EXPECT_NEAR (disabled, enabled / 2, 3);
    label.setLookAndFeel (nullptr);
}

// getTooltipBounds returns the place and also leaves the mouse's quadrant in tooltipCorner, which
// the next test sets by hand before it draws. In an area of 1000 by 800 the quadrants meet at
// (500, 400): 0 is upper left, 1 upper right, 3 lower right.
TEST (Skins, WhiteTooltipsOpenAwayFromTheMouseTowardsTheCentre)
{
    auto& skin = KVLookAndFeelWhite::getDefault();
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const auto empty = skin.getTooltipBounds ({}, { 100, 100 }, area);
    EXPECT_EQ (skin.tooltipCorner, 0);
    // In the upper left the bubble opens below and right of the mouse, at 100 + 4 and 100 + 10.
    // Even an empty tip has a size.
    EXPECT_EQ (empty, juce::Rectangle<int> (104, 110, 34, 32));

    const auto centre = skin.getTooltipBounds ("Master Volume", { 500, 400 }, area);
    EXPECT_EQ (skin.tooltipCorner, 0) << "the centre lines count as upper-left";
    EXPECT_EQ (centre.getPosition(), juce::Point<int> (504, 410));

    const auto lowerRight = skin.getTooltipBounds ("Master Volume", { 800, 700 }, area);
    EXPECT_EQ (skin.tooltipCorner, 3);
    // In the lower right it is the bubble's bottom right corner that follows the mouse: 800 - 12
    // and 700 - 6.
    EXPECT_EQ (lowerRight.getBottomRight(), juce::Point<int> (788, 694));

    const auto edge = skin.getTooltipBounds ("Master Volume", { 998, 5 }, area);
    EXPECT_EQ (skin.tooltipCorner, 1);
    EXPECT_TRUE (area.contains (edge));

    juce::Component tip ("tooltip"), other ("Tooltip");
    // The name is compared with case: a component called tooltip gets no shadower, one called
    // Tooltip does.
    EXPECT_EQ (skin.createDropShadowerForComponent (tip), nullptr);
    EXPECT_NE (skin.createDropShadowerForComponent (other), nullptr);
}

TEST (Skins, TheWhiteTooltipBubbleHasNoOutlineAndItsText15PixelsIn)
{
    auto& skin = KVLookAndFeelWhite::getDefault();
    const int w = 120, h = 48;
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // The skin is a shared default object and keeps the corner of the last placing, so it is
        // set here rather than taken from whichever test ran before.
        skin.tooltipCorner = 0;
        skin.drawTooltip (g, "MMMM", w, h);
    }
    const auto bubble = skin.findColour (juce::TooltipWindow::backgroundColourId);
    // Along the body's edges only the bubble's own colour shows, fading out: no darker rim.
    for (int x = 20; x < w - 20; ++x)
        for (int y : { 4, 5, 6, h - 7, h - 6, h - 5 })
        {
            const auto pixel = image.getPixelAt (x, y);
            // Nearly transparent pixels hold too little colour to compare, since the image stores
            // colour multiplied by alpha in 8 bits.
            if (pixel.getAlpha() > 64)
                EXPECT_NEAR (pixel.getBrightness(), bubble.getBrightness(), 0.02f) << x << "," << y;
        }
    // The text starts at the 15-pixel inset (its glyph's side bearing aside).
    int leftmostText = w;
    // Dark and mostly opaque pixels count as text, which relies on the bubble being light.
    // leftmostText starts at the full width, so a bubble without text fails the upper limit.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 128 && p.getBrightness() < 0.5f)
                leftmostText = juce::jmin (leftmostText, x);
    EXPECT_GE (leftmostText, 15);
    EXPECT_LT (leftmostText, 17);
}

// In an image of 60 by 40 the outermost pixels are columns 0 and 59 and rows 0 and 39. The second
// loop looks one pixel further in, which shows that the border is no thicker than one.
TEST (Skins, TheWhitePopupMenuShowsAOnePixelWhiteBorder)
{
    auto& skin = KVLookAndFeelWhite::getDefault();
    juce::Image image (juce::Image::ARGB, 60, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        skin.drawPopupMenuBackground (g, 60, 40);
    }
    const auto menu = skin.findColour (juce::PopupMenu::backgroundColourId);
    for (const auto& [x, y] : { std::pair<int, int> { 0, 20 }, { 59, 20 }, { 30, 0 }, { 30, 39 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::white) << x << "," << y;
    for (const auto& [x, y] : { std::pair<int, int> { 1, 20 }, { 58, 20 }, { 30, 1 }, { 30, 38 }, { 30, 20 } })
        EXPECT_EQ (image.getPixelAt (x, y), menu) << x << "," << y;

    juce::Component window;
    skin.preparePopupMenuWindow (window);
    EXPECT_FALSE (window.isOpaque());
}

TEST (Skins, WhiteWindowsAreResizedByTheirBottomAndRightEdgesAndTheirContentCoversThem)
{
    KVWindowWhite window ("presetWindow", false);
    EXPECT_EQ (window.getBorderThickness(), juce::BorderSize<int> (0, 0, 11, 11));
    EXPECT_EQ (window.getContentComponentBorder(), juce::BorderSize<int>());
    auto* content = new juce::Component();
    content->setSize (300, 200);
    // The window takes over the content, which is why it is made with a bare new, and true makes
    // the window size itself to the content's 300 by 200. With an empty content border the two
    // then coincide.
    window.setContentOwned (content, true);
    EXPECT_EQ (content->getBounds(), window.getLocalBounds());
}

TEST (Skins, TheWhitePanelPaintsItsColourAndItsShadedBands)
{
    WhiteComponent panel;
    EXPECT_NE (dynamic_cast<KVLookAndFeelWhite*> (&panel.getLookAndFeel()), nullptr) << "a dialog panel is white wherever it sits";
    panel.setSize (200, 200);
    panel.backgroundColour = juce::Colour (0xfff6f6f6);
    auto painted = kittest::paint (panel);
    EXPECT_EQ (painted.getPixelAt (100, 100), juce::Colour (0xfff6f6f6));
    const auto bandTop = painted.getPixelAt (100, 12), bandBottom = painted.getPixelAt (100, 58);
    EXPECT_GT (bandTop.getBrightness(), bandBottom.getBrightness()) << "shaded from light to darker grey";
    EXPECT_NEAR (bandBottom.getBrightness(), juce::Colour (0xffd0d0d0).getBrightness(), 0.03f);
    EXPECT_EQ (painted.getPixelAt (100, 170), juce::Colour (0xfff6f6f6)) << "no bottom band unless asked for";

    panel.hasBottomBand = true;
    painted = kittest::paint (panel);
    // The plain panel colour has a brightness of 246 / 255 = 0.965, so anything under 0.95 must be
    // shading.
    EXPECT_LT (painted.getPixelAt (100, 170).getBrightness(), 0.95f) << "the bottom band, 49 pixels above the margin";
    EXPECT_EQ (painted.getPixelAt (100, 139), juce::Colour (0xfff6f6f6));
    // The margin holds a black shadow, strongest at the panel's edge.
    EXPECT_GT (painted.getPixelAt (9, 100).getAlpha(), painted.getPixelAt (2, 100).getAlpha());
    EXPECT_LT (painted.getPixelAt (9, 100).getBrightness(), 0.05f);
}

TEST (Skins, DialogFontsFollowTheLanguageButListsStayLatin)
{
    auto& skin = KVLookAndFeelWhite::getDefault();
    // The language is a static shared with the other tests, so it is put back at the end. The
    // checks are EXPECTs, which carry on after a failure and so still reach that line.
    const int saved = KVLocalisedStrings::langType_;
    juce::TextButton button;
    KVLocalisedStrings::langType_ = 1;
    EXPECT_EQ (skin.getTextButtonFont (button, 20).getTypefaceName(),
               KVLookAndFeelWhite::textCNFontInfo_.getFont().getTypefaceName());
    juce::ComboBox box;
    EXPECT_EQ (skin.getComboBoxFont (box).getTypefaceName(),
               KVLookAndFeelWhite::textENFontInfo_.getFont().getTypefaceName());
    KVLocalisedStrings::langType_ = 0;
    EXPECT_EQ (skin.getTextButtonFont (button, 20).getTypefaceName(),
               KVLookAndFeelWhite::textENFontInfo_.getFont().getTypefaceName());
    KVLocalisedStrings::langType_ = saved;
}

TEST (Skins, TitleBarButtonsArePlacedByEachSkinsRule)
{
    juce::TextButton close, maximise, minimise;
    juce::DocumentWindow window ("Preferences", juce::Colours::white, juce::DocumentWindow::allButtons, false);
    window.setSize (400, 300);

    KVLookAndFeel::getDefault().positionDocumentWindowButtons (window, 0, 0, 400, 24, &minimise, &maximise, &close, false);
    // Close ends at 374 + 21 = 395, 5 pixels short of the bar's end. Maximise starts 26 further
    // left, but minimise only 21 further left again, so the steps are not equal.
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (374, 0, 21, 24));
    EXPECT_EQ (maximise.getX(), 348);
    EXPECT_EQ (minimise.getX(), 327);

    // Generic white windows: buttons as tall as the title bar below y 0, 1.2 times as wide, edge to edge.
    struct Case { int y, height; bool onLeft; juce::Rectangle<int> close; int maximiseX, minimiseX; };
    // For y 4 and height 30, 30 - 4 leaves 26 rows, 26 * 1.2 is 31.2, cut to 31, and from 400 the
    // buttons start at 369, 338 and 307. On the left the order from the edge is close, minimise,
    // maximise.
    const Case cases[] = { { 0, 26, false, { 369, 0, 31, 26 }, 338, 307 },
                           { 4, 30, false, { 369, 4, 31, 26 }, 338, 307 },
                           { 0, 26, true, { 0, 0, 31, 26 }, 62, 31 } };
    for (const auto& c : cases)
    {
        KVLookAndFeelWhite::getDefault().positionDocumentWindowButtons (window, 0, c.y, 400, c.height, &minimise,
                                                                        &maximise, &close, c.onLeft);
        SCOPED_TRACE (juce::String (c.y) + (c.onLeft ? " left" : " right"));
        EXPECT_EQ (close.getBounds(), c.close);
        EXPECT_EQ (maximise.getX(), c.maximiseX);
        EXPECT_EQ (minimise.getX(), c.minimiseX);
        EXPECT_EQ (maximise.getHeight(), 26);
    }

    // The name decides the rule: a window called Edit gets square buttons of 26, 22 pixels down.
    // Close ends 15 pixels short of 400, and each next button is 37 further left, 26 for its width
    // and 11 of gap.
    window.setName ("Edit");
    KVLookAndFeelWhite::getDefault().positionDocumentWindowButtons (window, 0, 0, 400, 26, &minimise, &maximise, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (359, 22, 26, 26));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (322, 22, 26, 26));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (285, 22, 26, 26));
}

TEST (Skins, WhiteTableHeadersSeparateColumnsFromRow1To24AndCentreTheirTitles)
{
    auto& skin = KVLookAndFeelWhite::getDefault();
    juce::TableHeaderComponent header;
    for (int height : { 26, 40 })
    {
        juce::Image image (juce::Image::ARGB, 120, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            skin.drawTableHeaderColumn (g, header, "Name", 1, 120, height, false, false, 0);
        }
        SCOPED_TRACE (height);
        EXPECT_EQ (image.getPixelAt (119, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (119, 1).getARGB(), 0xffd8d8d8u);
        EXPECT_EQ (image.getPixelAt (119, 23).getARGB(), 0xffd8d8d8u);
        EXPECT_EQ (image.getPixelAt (119, 25).getAlpha(), 0) << "the separator stops at 24 whatever the height";

        // The title is centred in the column: as much room on its left as on its right.
        int left = 120, right = -1;
        // Columns from 118 on are left out so that the separator is not taken for text. The
        // starting values of left and right are crossed over, so a header without a title stops at
        // the ASSERT.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 118; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 100)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        ASSERT_GE (right, left);
        // The room is measured within 4 to 116: a title from 44 to 76 has 40 on either side. The
        // tolerance leaves room for the letters' side bearings.
        EXPECT_NEAR (left - 4, 116 - right, 3) << "title from " << left << " to " << right;
    }
}

TEST (Skins, VelocityLayerHandlesSitAtTheirValuesAndStayInOrder)
{
    std::vector<int> values { 95, 63, 47, 31 };
    // The widget writes into the caller's vector, so that vector must outlive it, and the checks
    // below can read the values directly.
    KVMultipleSlidersV1 sliders (values, { kittest::strip (15, 30, 2) });
    sliders.setSize (300, 50);
    // A handle 15 wide in a widget of 300 has 285 pixels to travel, with high values on the left.
    // The positions match (127 - value) * 285 / 127 cut to whole pixels: 95 gives 32 * 285 / 127 =
    // 71.8, so 71.
    EXPECT_EQ (sliders.handleX (0), 71);
    EXPECT_EQ (sliders.handleX (1), 143);
    EXPECT_EQ (sliders.handleX (2), 179);
    EXPECT_EQ (sliders.handleX (3), 215);

    EXPECT_EQ (KVMultipleSlidersV1::defaultValues (3), (std::vector<int> { 95, 63, 31 }));
    EXPECT_EQ (KVMultipleSlidersV1::defaultValues (2), (std::vector<int> { 85, 43 }));
    EXPECT_EQ (KVMultipleSlidersV1::defaultValues (1), (std::vector<int> { 63 }));

    // moveHandle takes a value and clamps it between the neighbours and the limits 1 and 125: 120
    // becomes 94, below the 95 of handle 0, then 200 becomes 125 and -5 becomes 1.
    sliders.moveHandle (1, 120);
    EXPECT_EQ (values[1], 94) << "stops below the handle before it";
    sliders.moveHandle (0, 200);
    EXPECT_EQ (values[0], 125);
    sliders.moveHandle (3, -5);
    EXPECT_EQ (values[3], 1);
}

namespace
{
/** A pointer that picks handle i up a few pixels inside it and drags one
    pixel at a time to x, as a hand would. */
void dragHandle (KVMultipleSlidersV1& sliders, size_t i, int toX)
{
    const int from = sliders.handleX (i) + 5;
    sliders.hoverAt (from);
    // An ASSERT leaves only this helper; the caller goes on and compares values that were not
    // dragged.
    ASSERT_EQ (sliders.getHoveredIndex(), (int) i);
    const int step = toX < from ? -1 : 1;
    // dragTo refuses a jump past a neighbour as a whole, so one long move would not bring the
    // handle up against it. A toX equal to from makes no move at all.
    for (int x = from + step; x != toX + step; x += step)
        sliders.dragTo (x);
}
} // namespace

TEST (Skins, VelocityLayerDragsFollowThePointerAndRefuseToCrossANeighbour)
{
    struct Case
    {
        const char* what;
        size_t handle;
        int toX;
        std::vector<int> expected;
    };
    // One pixel is 126 / 285 = 0.44 of a value, so moving pixel by pixel skips no value, and the
    // handle stands right beside its neighbour when the first crossing is refused: 94 under 95, 32
    // over 31.
    const Case cases[] = {
        { "second handle past the first stops one below it", 1, 0, { 95, 94, 47, 31 } },
        { "first handle to the far left stops at 125", 0, 0, { 125, 63, 47, 31 } },
        { "last handle to the far right stops at 1", 3, 300, { 95, 63, 47, 1 } },
        { "third handle right onto the last stops one above it", 2, 300, { 95, 63, 32, 31 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<int> values { 95, 63, 47, 31 };
        KVMultipleSlidersV1 sliders (values, { kittest::strip (15, 30, 2) });
        sliders.setSize (300, 50);
        dragHandle (sliders, c.handle, c.toX);
        EXPECT_EQ (values, c.expected);
    }
}

TEST (Skins, VelocityLayerPointerRulesPickMoveAndIgnoreAsTheHandleDemands)
{
    std::vector<int> values { 95, 63, 47, 31 };
    KVMultipleSlidersV1 sliders (values, { kittest::strip (15, 30, 2) });
    sliders.setSize (300, 50);

    // Both edges of a handle pick it; the first in order wins where two touch.
    sliders.hoverAt (71 + 15);
    EXPECT_EQ (sliders.getHoveredIndex(), 0);
    sliders.hoverAt (30);
    EXPECT_EQ (sliders.getHoveredIndex(), -1);
    sliders.dragTo (20);
    EXPECT_EQ (values, (std::vector<int> { 95, 63, 47, 31 })) << "no handle under the last hover: nothing moves";

    // Picked at 148 (5 px into handle 1): the left edge follows the pointer.
    sliders.hoverAt (148);
    sliders.dragTo (148);
    // Working the value out anew would change it: the left edge at 143 gives 143 * 126 / 285 = 63,
    // and 127 - 63 is 64, not the 63 the handle stands for.
    EXPECT_EQ (values[1], 63) << "a drag to where the handle was taken is ignored";
    sliders.dragTo (100);
    // The left edge lies at 100 - 5 = 95, 95 * 126 / 285 is 42, and 127 - 42 = 85, which is free
    // between 95 and 47.
    EXPECT_EQ (values[1], 127 - (100 - 5) * 126 / 285);
    sliders.dragTo (-1);
    sliders.dragTo (301);
    EXPECT_EQ (values[1], 127 - (100 - 5) * 126 / 285) << "outside the widget: ignored";

    // A jump past a neighbour is refused whole, not clamped.
    sliders.dragTo (10);
    // x 10 puts the left edge at 5, worth 127 - 2 = 125, beyond handle 0 at 95. The value stays 85
    // and does not become 94, as it would through moveHandle.
    EXPECT_EQ (values[1], 127 - (100 - 5) * 126 / 285);
}

namespace
{
/** The darkest brightness a widget leaves on a white ground (1 = only white). */
float darkestOnWhite (juce::Component& widget, juce::LookAndFeel& skin)
{
    widget.setLookAndFeel (&skin);
    juce::Image image (juce::Image::ARGB, widget.getWidth(), widget.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // On a white ground pale drawing counts as illegible: a result near 1 means that nothing
        // stands out.
        g.fillAll (juce::Colours::white);
        widget.paintEntireComponent (g, true);
    }
    widget.setLookAndFeel (nullptr);
    float darkest = 1.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            darkest = juce::jmin (darkest, image.getPixelAt (x, y).getPerceivedBrightness());
    return darkest;
}
} // namespace

TEST (Skins, LightWidgetsStayLegibleUnderTheWhiteSkinAndKeepTheirLightLookElsewhere)
{
    // A bright string picture, as the editor's strings are.
    juce::Image stringStrip (juce::Image::ARGB, 60, 9 * 3, true, juce::SoftwareImageType());
    for (int frame = 0; frame < 3; ++frame)
        stringStrip.clear ({ 0, frame * 9 + 4, 60, 1 }, juce::Colour (0xfff0ece0));
    // The handles are left fully transparent, so whatever darkness the thresholds widget shows
    // comes from its numbers.
    juce::Image handle (juce::Image::ARGB, 15, 30, true, juce::SoftwareImageType());
    std::vector<int> thresholds { 95, 63, 47, 31 };

    KVSpinner spinner;
    spinner.setBounds (0, 0, 40, 40);
    spinner.step();
    KVString string (stringStrip);
    string.setBounds (0, 0, 60, 9);
    KVMultipleSlidersV1 layers (thresholds, { handle, handle, handle, handle });
    layers.setBounds (0, 0, 300, 15);   // the numbers' row only

    struct Case
    {
        const char* name;
        juce::Component* widget;
    };
    for (const auto& c : { Case { "spinner", &spinner }, Case { "string", &string }, Case { "thresholds", &layers } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_LT (darkestOnWhite (*c.widget, KVLookAndFeelWhite::getDefault()), 0.5f);
    }
    // The dark page skin keeps the light drawing: white petals, no edge around the string.
    EXPECT_EQ (KVLookAndFeelV1::getDefault().isColourSpecified (KVSpinner::petalColourId), false);
    EXPECT_EQ (KVLookAndFeelV1::getDefault().isColourSpecified (KVString::edgeColourId), false);
    // The pale line itself has a perceived brightness of about 0.93, so a darkest value above 0.8
    // shows that no dark edge was drawn around it.
    EXPECT_GT (darkestOnWhite (string, KVLookAndFeelV1::getDefault()), 0.8f);
}

TEST (Skins, FirstGenerationComboArrowsFadeButStayWhenDisabled)
{
    auto& skin = KVLookAndFeel::getDefault();
    juce::ComboBox box;
    box.setLookAndFeel (&skin);
    box.setBounds (0, 0, 100, 20);
    // Each call paints a fresh image, so the two states do not add up. The checks inside are
    // EXPECTs because an ASSERT cannot stand in a function that returns a value.
    auto arrowAlpha = [&] (bool enabled) {
        box.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 100, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        skin.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box);
        // (90, 8) lies in the up arrow, (90, 12) in the down arrow, (90, 10) between them.
        EXPECT_EQ (image.getPixelAt (90, 8).getARGB(), image.getPixelAt (90, 12).getARGB());
        EXPECT_LT (image.getPixelAt (90, 10).getAlpha(), image.getPixelAt (90, 8).getAlpha());
        return (int) image.getPixelAt (90, 8).getAlpha();
    };
    const int enabled = arrowAlpha (true), disabled = arrowAlpha (false);
    EXPECT_GT (enabled, 0x80);
    EXPECT_GT (disabled, 0x0c);
    EXPECT_LT (disabled, enabled / 2);
    box.setLookAndFeel (nullptr);
}

TEST (Skins, FirstGenerationSliderTextBoxTakesTheSlidersTooltipAndLightEditorColours)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    slider.setTooltip ("Release");
    // The caller owns the returned label. The slider's tooltip has to be set before this call for
    // the box to be made with it.
    std::unique_ptr<juce::Label> box (KVLookAndFeel::getDefault().createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 8.5f);
    EXPECT_EQ (box->getTooltip(), "Release");
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xcfffffffu);
    EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId).getARGB(), 0xffeb9b0fu);
    EXPECT_EQ (box->findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0xff00b0ecu);
}

TEST (Skins, FirstGenerationTitleBarIsFlatWithItsNameFromTheLeftCutAt300Pixels)
{
    juce::DocumentWindow window ("", juce::Colours::white, juce::DocumentWindow::closeButton, false);
    // Eight times 14 characters, 112 in all, is far more than 300 pixels hold, so the cut is
    // really put to the test.
    window.setName (juce::String::repeatedString ("Chord Library ", 8));
    juce::Image image (juce::Image::ARGB, 600, 24, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        KVLookAndFeel::getDefault().drawDocumentWindowTitleBar (window, g, 600, 24, 100, 400, nullptr, false);
    }
    auto darkColumns = [&] (int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 24; ++y)
                if (image.getPixelAt (x, y).getPerceivedBrightness() < 0.8f)
                {
                    ++count;
                    break;
                }
        return count;
    };
    EXPECT_EQ (image.getPixelAt (599, 0).getARGB(), 0xffffffffu);   // flat fill, no gradient
    EXPECT_GT (darkColumns (0, 100), 20);    // the name starts at the left, not in the title space
    EXPECT_EQ (darkColumns (300, 600), 0);   // and never runs past 300 pixels
}

TEST (Skins, FirstGenerationScrollBarsInsetTheirThumbAndDrawNoneWithoutASize)
{
    auto& skin = KVLookAndFeel::getDefault();
    EXPECT_TRUE (skin.areScrollbarButtonsVisible());
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&skin);
    struct Case
    {
        int thumbSize;
        bool thumbShown;
    };
    // The thumb of 40 runs from y 20 to 60, so y 40 is its middle and y 10 lies above it; with
    // size 0 the same middle pixel must not have the thumb's colour.
    for (const auto& c : { Case { 40, true }, Case { 0, false } })
    {
        SCOPED_TRACE (c.thumbSize);
        juce::Image image (juce::Image::ARGB, 12, 100, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            skin.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, c.thumbSize, false, false);
        }
        // 12 wide: the slot covers the bar (indent 0); the thumb is inset by one pixel.
        const auto middle = image.getPixelAt (6, 40);
        EXPECT_EQ (middle.getARGB() == 0xff006092u, c.thumbShown);
        EXPECT_NE (image.getPixelAt (0, 40).getARGB(), 0xff006092u) << "the thumb leaves the bar's edge to the slot";
        EXPECT_NE (image.getPixelAt (6, 10).getARGB(), 0xff006092u) << "no thumb above its start";
    }
    bar.setLookAndFeel (nullptr);
}
