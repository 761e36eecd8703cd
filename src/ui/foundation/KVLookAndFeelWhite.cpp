/*
 * Lays a light palette over the one its base class installs, and paints tooltips, text fields,
 * table headers and menu backgrounds with it; it also creates and places title-bar buttons. A
 * tooltip takes two steps that share tooltipCorner: getTooltipBounds picks the corner nearest the
 * mouse and the size, then drawTooltip shapes the bubble from them, so bounds must be requested
 * first and on the same object. Both steps wrap the text through layoutTooltipText. Fonts that
 * depend on the language are chosen anew on each call, so a language change needs a repaint but no
 * new skin.
 */
#include "ui/foundation/KVLookAndFeelWhite.h"

#include "plugin/KVLocalisedStrings.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVDualStateButton.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVMultipleSlidersV1.h"
#include "ui/foundation/KVSpinner.h"
#include "ui/foundation/KVString.h"

#include <array>

const KVFontInfo KVLookAndFeelWhite::textENFontInfo_ ("Helvetica", "Regular", 12.0f);
const KVFontInfo KVLookAndFeelWhite::smallTitleENFontInfo_ ("Helvetica", "Bold", 12.0f);
const KVFontInfo KVLookAndFeelWhite::titleENFontInfo_ ("HelveticaNeue LT 67 MdCn", "Regular", 18.0f);
// Also the face that the inherited popup-menu code uses for mode keys, in whichever language.
const KVFontInfo KVLookAndFeelWhite::textCNFontInfo_ ("FZHei-B01T", "Regular", 12.0f);
const KVFontInfo KVLookAndFeelWhite::smallTitleCNFontInfo_ ("FZDaHei-B02T", "Regular", 14.0f);
const KVFontInfo KVLookAndFeelWhite::titleCNFontInfo_ ("FZDaHei-B02T", "Regular", 16.0f);
const KVFontInfo KVLookAndFeelWhite::textSliderFontInfo_ ("DINPro", "Medium", 16.0f);
// The constructor copies this into the label colour, so the first getDefault() call has to come
// after static initialisation. Changing it later would not reach labels.
const juce::Colour KVLookAndFeelWhite::textColour_ (0xff000000);
const juce::Colour KVLookAndFeelWhite::titleColour_ (0xff3c3c3c);

namespace
{
// Any value other than 1 selects the Latin faces.
bool chinese() { return KVLocalisedStrings::langType_ == 1; }
}

// The base constructor has already stored its dark palette when this runs; setColour replaces
// entries with the same id and leaves the rest alone. An id that is missing from this table
// therefore shows the colour of V1 or of JUCE.
KVLookAndFeelWhite::KVLookAndFeelWhite()
{
    const std::pair<int, juce::uint32> scheme[] = {
        { juce::TooltipWindow::backgroundColourId, 0xffffee8a },
        { juce::TooltipWindow::outlineColourId, 0xff000000 },
        { juce::TooltipWindow::textColourId, 0xff000000 },
        { juce::PopupMenu::backgroundColourId, 0xfff6f6f6 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffaae2f7 },
        { juce::PopupMenu::textColourId, 0xff000000 },
        { juce::ComboBox::textColourId, 0xff000000 },
        { juce::ComboBox::outlineColourId, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xffd2d2d2 },
        { juce::Label::textColourId, textColour_.getARGB() },
        { juce::TextEditor::textColourId, 0xff00b0ec },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0xff00b0ec },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0x00ffffff },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::Slider::textBoxTextColourId, 0xff0000ff },
        { juce::ListBox::backgroundColourId, 0x00ffffff },
        { juce::TextButton::textColourOnId, 0xff000000 },
        { juce::ToggleButton::textColourId, 0xff000000 },
        { juce::ScrollBar::backgroundColourId, 0xfffafafa },
        { juce::ScrollBar::thumbColourId, 0xbf000000 },
        // The base leaves these to JUCE's dark scheme: on the white windows
        // they would give dark title bars and white alert text on white.
        { juce::TextButton::buttonColourId, 0xffffffff },
        { juce::TextButton::textColourOffId, 0xff000000 },
        { juce::DocumentWindow::backgroundColourId, 0xffffffff },
        { juce::ResizableWindow::backgroundColourId, 0xffffffff },
        { juce::AlertWindow::textColourId, 0xff000000 },
        // Widgets that draw white or light on their own by default.
        { KVSpinner::petalColourId, 0xd4b4b9c0 },
        { KVSpinner::trailColourId, 0xcc3a3f45 },
        { KVString::edgeColourId, 0xff5a5f66 },
        { KVMultipleSlidersV1::numberColourId, 0xff000000 },
    };
    for (const auto& [id, argb] : scheme)
        setColour (id, juce::Colour (argb));
}

KVLookAndFeelWhite& KVLookAndFeelWhite::getDefault()
{
    static KVLookAndFeelWhite instance;
    return instance;
}

juce::Font KVLookAndFeelWhite::textFont()
{
    return (chinese() ? textCNFontInfo_ : textENFontInfo_).getFont();
}

// Wraps at 400 pixels at most, then evens out the line lengths so that no short last line is left
// over. Measuring and drawing both come through here, which keeps their line breaks identical; a
// change of font or width limit must stay in this one place.
juce::TextLayout KVLookAndFeelWhite::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    s.append (text, textFont(), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

std::unique_ptr<juce::DropShadower> KVLookAndFeelWhite::createDropShadowerForComponent (juce::Component& c)
{
    // JUCE gives its TooltipWindow this name. A shadower follows the rectangular bounds of a
    // component, which would not match the bubble with its pointed corner; null means no shadow.
    if (c.getName() == "tooltip")
        return nullptr;
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colour (0x66000000), 10, { 0, 2 }));
}

juce::Font KVLookAndFeelWhite::getTextButtonFont (juce::TextButton&, int) { return textFont(); }
// Menus, combo boxes and labels keep the Latin face in both languages; among the component font
// getters here, the one for text buttons follows the language.
juce::Font KVLookAndFeelWhite::getPopupMenuFont() { return textENFontInfo_.getFont(); }
juce::Font KVLookAndFeelWhite::getComboBoxFont (juce::ComboBox&) { return textENFontInfo_.getFont(); }
juce::Font KVLookAndFeelWhite::getLabelFont (juce::Label&) { return textENFontInfo_.getFont(); }
juce::Font KVLookAndFeelWhite::getTextSliderFont() { return textSliderFontInfo_.getFont(); }
juce::Colour KVLookAndFeelWhite::getTextSliderColour() { return juce::Colour (0xff006088); }

void KVLookAndFeelWhite::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A 2-pixel stroke centred on the edge: half of it, one pixel, shows inside the menu.
    juce::Path edge;
    edge.addRectangle (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (edge);
    g.setColour (juce::Colours::white);
    g.strokePath (edge, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Replaces the empty override of V1. The colour is looked up through the editor, so a colour set
// on one field wins over the transparent one of the skin and makes that field's box visible.
void KVLookAndFeelWhite::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

void KVLookAndFeelWhite::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;
    // A read-only field never looks focused: it cannot be typed into.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

// Places the tooltip on the side of the mouse that faces the middle of the area, and records which
// corner touches the pointer. A mouse exactly on the centre line counts as upper or left, because
// the comparisons are strict.
juce::Rectangle<int> KVLookAndFeelWhite::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                           juce::Rectangle<int> area)
{
    const int cx = area.getX() + area.getWidth() / 2;
    const int cy = area.getY() + area.getHeight() / 2;
    const bool lower = cy < mouse.y;
    const bool right = cx < mouse.x;
    // drawTooltip reads this later. It describes the latest bounds request, so one skin object can
    // serve one visible tooltip at a time.
    tooltipCorner = (lower ? 2 : 0) + (right ? 1 : 0);
    // The colour has no effect on the size, so black stands in for the real text colour.
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    // The margins cover the 15 pixels that drawTooltip leaves on each side, with 4 spare across
    // and 2 spare down.
    const int w = (int) (layout.getWidth() + 34.0f);
    const int h = (int) (layout.getHeight() + 32.0f);
    // With an area of 1000 by 800 at the origin, the mouse at (900, 700) and a text of 100 by 14,
    // the corner is 3 and the size 134 by 46. That puts the left edge at 900 - 12 - 134 = 754 and
    // the top at 700 - 6 - 46 = 648.
    const int left = right ? mouse.x - 12 - w : mouse.x + 4;
    const int top = lower ? mouse.y - 6 - h : mouse.y + 10;
    // Shifts the box back inside the area if needed. tooltipCorner is kept, so the tip may then
    // sit away from the mouse.
    return juce::Rectangle<int> (left, top, w, h).constrainedWithin (area);
}

// Draws a rounded body 5 pixels inside the bounds, with one corner pulled out to the window's own
// corner as the pointer. Along an edge the two cut-offs take up to 13 + 7 = 20 pixels, so width
// and height should be at least 30. The margins added in getTooltipBounds, 34 and 32, meet that
// even for an empty text unless the area itself is smaller.
void KVLookAndFeelWhite::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    const juce::Point<float> corners[] = { { 5.0f, 5.0f }, { w - 5.0f, 5.0f }, { w - 5.0f, h - 5.0f }, { 5.0f, h - 5.0f } };
    const juce::Point<float> tips[] = { { 0.0f, 0.0f }, { w, 0.0f }, { w, h }, { 0.0f, h } };
    // Corner order around the body: top-left, top-right, bottom-right, bottom-left;
    // tooltipCorner numbers them top-left, top-right, bottom-left, bottom-right.
    const int pointerAt[] = { 0, 1, 3, 2 };
    // The two numberings differ in the last two places, so corner 2 maps to index 3 and corner 3
    // to index 2. The unsigned cast also catches negative values; an unknown corner gives -1,
    // which matches no index and leaves a bubble without a pointer.
    const int pointer = (unsigned) tooltipCorner < 4u ? pointerAt[tooltipCorner] : -1;

    juce::Path bubble;
    for (int i = 0; i < 4; ++i)
    {
        const auto c = corners[i];
        const auto toPrev = (corners[(i + 3) % 4] - c);
        const auto toNext = (corners[(i + 1) % 4] - c);
        const float reach = i == pointer ? 13.0f : 7.0f;
        // Points a and b lie on the edges to either side of the corner. For a 134 by 46 tooltip
        // with its pointer at the top left, a is (5, 18) and b is (18, 5), and the path runs from
        // a through the tip (0, 0) to b. Without the pointer they would be (5, 12) and (12, 5),
        // joined by a curve around (5, 5).
        const auto a = c + toPrev * (reach / toPrev.getDistanceFromOrigin());
        const auto b = c + toNext * (reach / toNext.getDistanceFromOrigin());
        i == 0 ? bubble.startNewSubPath (a) : bubble.lineTo (a);
        if (i == pointer)
        {
            bubble.lineTo (tips[i]);
            bubble.lineTo (b);
        }
        else
        {
            bubble.quadraticTo (c, b);
        }
    }
    bubble.closeSubPath();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillPath (bubble);   // no outline
    // The text starts 15 pixels in, which is 10 inside the body. The lines are already broken, so
    // this rectangle positions them without wrapping them again.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (15.0f, 15.0f, juce::jmax (0.0f, w - 30.0f), juce::jmax (0.0f, h - 30.0f)));
}

void KVLookAndFeelWhite::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver,
                                                          bool isMouseDragging)
{
    // Hovering or dragging lowers the alpha alone, to 191 of 255, so about a quarter of what lies
    // behind shows through.
    g.fillAll (juce::Colour (isMouseOver || isMouseDragging ? 0xbff6f6f6 : 0xfff6f6f6));
}

void KVLookAndFeelWhite::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    g.fillAll (juce::Colour (0xffeeeeee));
}

void KVLookAndFeelWhite::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                                const juce::String& columnName, int, int width, int height, bool,
                                                bool, int columnFlags)
{
    // The separator runs from y 1 to 24 at the column's right edge, whatever the header's height.
    g.setColour (juce::Colour (0xffd8d8d8));
    g.drawRect (width - 1, 1, 1, 23, 1);
    // For a column 100 wide and 24 high this is 92 wide. A sorted column gives up 12 of that to
    // the arrow, leaving 80, and the name is centred in what remains; so the text has to be drawn
    // after the arrow strip is cut off.
    auto area = juce::Rectangle<int> (4, 0, juce::jmax (0, width - 8), height);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        const auto strip = area.removeFromRight (juce::jmin (height / 2, area.getWidth())).reduced (2).toFloat();
        juce::Path arrow;
        // A negative y is upwards, so forward sorting points the arrow up and backward sorting
        // points it down. The unit size is irrelevant, because the path is scaled to the strip
        // with its proportions kept.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour (juce::Colour (0x99000000));
        // In a very narrow column the 2-pixel inset leaves nothing of the strip, and the arrow is
        // dropped.
        if (! strip.isEmpty())
            g.fillPath (arrow, arrow.getTransformToScaleToFit (strip, true));
    }
    g.setColour (juce::Colour (0xff000000));
    g.setFont ((chinese() ? smallTitleCNFontInfo_ : smallTitleENFontInfo_).getFont());
    // The column name is a translation key looked up at each repaint; a name that does not fit
    // ends in an ellipsis.
    g.drawText (juce::translate (columnName), 4, 0, area.getWidth(), juce::jmax (0, height),
                juce::Justification::centred, true);
}

// The button texts and the icon type are dropped: the window learns just whether there are two or
// more buttons, so three are treated like two. The caller takes ownership of the result.
juce::AlertWindow* KVLookAndFeelWhite::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String&, juce::MessageBoxIconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    return new KVAlertWindow (title, message, numButtons >= 2, associatedComponent);
}

// Returns a new button that the window owns. Maximise is a two-state button because it needs a
// second picture for restoring; a type that is neither close nor maximise gets the minimise
// picture.
juce::Button* KVLookAndFeelWhite::createDocumentWindowButton (int buttonType)
{
    if (buttonType == juce::DocumentWindow::closeButton)
        return new FXClickButton (nullptr, KVPictures::get ("whiteCloseStrip"), KVPictures::get ("hoverFrame26"));
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        auto* maximise = new KVDualStateButton (nullptr, KVPictures::get ("whiteMaximiseStrip"),
                                                KVPictures::get ("whiteRestoreStrip"));
        maximise->hoverImage = KVPictures::get ("hoverFrame26");
        return maximise;
    }
    return new FXClickButton (nullptr, KVPictures::get ("whiteMinimiseStrip"), KVPictures::get ("hoverFrame26"));
}

void KVLookAndFeelWhite::positionDocumentWindowButtons (juce::DocumentWindow& window, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                        juce::Button* maximiseButton, juce::Button* closeButton,
                                                        bool onLeft)
{
    const auto name = window.getName();
    // Windows with these names use fixed places measured from the right edge, ignoring the title
    // bar rectangle and the side. At a width of 800 the buttons sit at x 759, 722 and 685, 11
    // pixels apart, and an absent button leaves its gap. Renaming such a window moves its buttons.
    if (name == "Edit" || name == "presetWindow" || name == "CPC")
    {
        const int w = window.getWidth();
        if (closeButton != nullptr) closeButton->setBounds (w - 41, 22, 26, 26);
        if (maximiseButton != nullptr) maximiseButton->setBounds (w - 78, 22, 26, 26);
        if (minimiseButton != nullptr) minimiseButton->setBounds (w - 115, 22, 26, 26);
        return;
    }
    // Edge to edge from the title bar's end: close, then maximise, then minimise
    // (on the left, minimise comes before maximise).
    const int bh = titleBarH - juce::jmax (0, titleBarY);
    // With a title bar at (0, 0), 400 wide and 30 high, a button is 36 by 30. On the right, close
    // goes to x 364, maximise to 328 and minimise to 292; on the left, they start at 0 with close
    // and step by +36.
    const int bw = (int) (bh * 1.2);
    int x = onLeft ? titleBarX : titleBarX + titleBarW - bw;
    const int step = onLeft ? bw : -bw;
    const std::array<juce::Button*, 3> order { closeButton, onLeft ? minimiseButton : maximiseButton,
                                               onLeft ? maximiseButton : minimiseButton };
    for (auto* b : order)
    {
        // x advances only after a button has been placed, so an absent one leaves no gap: without
        // maximise, minimise moves up to 328 in the example above.
        if (b == nullptr)
            continue;
        b->setBounds (x, titleBarY, bw, bh);
        x += step;
    }
}
