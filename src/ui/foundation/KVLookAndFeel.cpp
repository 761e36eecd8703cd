/*
 * Supplies the colours, fonts and shapes that JUCE asks for when it draws scrollbars, buttons,
 * editors, tooltips, menus, combo boxes and window title bars. The constructor fills the colour
 * table, and the drawing methods look their colours up from it or from the component being drawn.
 * Work that is not restyled goes to JUCE's V2 or V3 look. One shared instance comes from
 * getDefault, and tooltips are measured and drawn through the same layout method so that the two
 * agree.
 */
#include "ui/foundation/KVLookAndFeel.h"

#include "ui/foundation/KVClickButton.h"
#include "ui/foundation/KVPictures.h"

KVLookAndFeel::KVLookAndFeel()
{
    const std::pair<int, juce::uint32> scheme[] = {
        { juce::PopupMenu::textColourId, 0xff000000 },
        { juce::PopupMenu::backgroundColourId, 0xffd2d2d2 },
        { juce::PopupMenu::highlightedTextColourId, 0xff000000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffffffff },
        { juce::TooltipWindow::backgroundColourId, 0xff006092 },
        { juce::TooltipWindow::outlineColourId, 0xff00b0ec },
        { juce::TooltipWindow::textColourId, 0xffe8e8e8 },
        { juce::ScrollBar::thumbColourId, 0xff006092 },
        { juce::ScrollBar::trackColourId, 0xff1c1616 },
        { juce::ScrollBar::backgroundColourId, 0xff1c1616 },
        { juce::Label::textColourId, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffe8e8e8 },
        { juce::TextButton::textColourOffId, 0xffe8e8e8 },
        { juce::TextButton::buttonColourId, 0xff3c3737 },
        { juce::TextButton::buttonOnColourId, 0xff3c3737 },
        { juce::TextEditor::backgroundColourId, 0x0cffffff },
        { juce::TextEditor::highlightColourId, 0xff316ac5 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xff00b0ec },
        { juce::ComboBox::outlineColourId, 0x7fd7aa5f },
        { juce::ComboBox::buttonColourId, 0x0cffffff },
        { juce::ComboBox::backgroundColourId, 0x0cffffff },
        { juce::ComboBox::textColourId, 0xffffffff },
        { juce::ComboBox::arrowColourId, 0x7fd7aa5f },
        { juce::ListBox::outlineColourId, 0xff494545 },
        { juce::ListBox::backgroundColourId, 0x00000000 },
    };
    // These are defaults: a colour set on a component itself wins when that component looks it up,
    // and an id not listed keeps the base look's value.
    for (const auto& [id, argb] : scheme)
        setColour (id, juce::Colour (argb));
}

KVLookAndFeel& KVLookAndFeel::getDefault()
{
    // Made on first use and kept until the program or plug-in unloads. Components hold only a
    // pointer to their look, so it has to outlive them.
    static KVLookAndFeel instance;
    return instance;
}

void KVLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                   bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    // Bars thicker than 15 pixels get a one-pixel margin around the slot, and the thumb sits one
    // pixel further in. At a width of 16 the slot is 14 wide with corner 7, and the thumb 12 wide
    // with corner 6, so both have round ends.
    const int s = juce::jmin (width, height) > 15 ? 1 : 0;
    const int t = s + 1;
    const auto slot = juce::Rectangle<int> (x + s, y + s, width - 2 * s, height - 2 * s).toFloat();
    const float slotCorner = (float) ((isVertical ? width : height) - 2 * s) * 0.5f;

    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (slot, slotCorner);
    // A faint shadow over the same slot: it starts 60 percent of the way across and darkens
    // towards the right or bottom edge.
    g.setGradientFill (isVertical ? juce::ColourGradient (juce::Colours::transparentBlack, (float) x + (float) width * 0.6f, 0.0f,
                                                          juce::Colour (0x19000000), (float) (x + width), 0.0f, false)
                                  : juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, (float) y + (float) height * 0.6f,
                                                          juce::Colour (0x19000000), 0.0f, (float) (y + height), false));
    g.fillRoundedRectangle (slot, slotCorner);

    // Without a thumb to show, the empty track is the finished picture.
    if (thumbSize <= 0)
        return;
    // thumbStart is used as it comes, with no x or y added; only the margin t is applied, at both
    // ends, so the visible thumb is 2 * t shorter than thumbSize.
    const auto thumb = isVertical ? juce::Rectangle<int> (x + t, thumbStart + t, width - 2 * t, thumbSize - 2 * t).toFloat()
                                  : juce::Rectangle<int> (thumbStart + t, y + t, thumbSize - 2 * t, height - 2 * t).toFloat();
    const float thumbCorner = (float) ((isVertical ? width : height) - 2 * t) * 0.5f;
    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle (thumb, thumbCorner);
    g.setColour (juce::Colour (0x4c000000));
    g.drawRoundedRectangle (thumb, thumbCorner, 0.4f);
}

void KVLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                         int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton,
                                         bool isButtonDown)
{
    juce::LookAndFeel_V2::drawScrollbarButton (g, bar, width, height, buttonDirection, isScrollbarVertical,
                                               isMouseOverButton, isButtonDown);
}

void KVLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                                          bool isMouseOver, bool isButtonDown)
{
    auto colour = isButtonDown ? background.contrasting (0.2f) : background;
    // Pressed wins over hovered. Hovering sets the alpha to 0xbf, about 75 percent, whatever alpha
    // the background had.
    if (isMouseOver && ! isButtonDown)
        colour = colour.withAlpha ((juce::uint8) 0xbf);
    g.setColour (colour);
    g.fillRoundedRectangle (b.getLocalBounds().toFloat(), 1.0f);
}

juce::Font KVLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A button 16 high gets 12-point text, one of 17 gets 15.
    return juce::Font ("Verdana", buttonHeight <= 16 ? 12.0f : 15.0f, juce::Font::plain);
}

void KVLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets neither outline nor bevel.
    if (! editor.isEnabled())
        return;
    // A read-only editor never looks focused: it cannot be typed into.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    // The outline colour's alpha must not carry over into the bevel, so the opacity is put back to
    // full.
    g.setOpacity (1.0f);
    auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha (0.75f);
    // The extra 2 in height pushes the lower edge of the three-pixel bevel mostly out of the
    // editor, so the shadow shows mainly at the top and sides.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow);
}

juce::TextLayout KVLookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (13.0f), findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Lines wrap at 400 pixels at most and are balanced, so a long tip does not end in one short
    // word.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> KVLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                      juce::Rectangle<int> area)
{
    const auto layout = layoutTooltip (text);
    // Adds 14 pixels to the width and 6 to the height as a margin around the text.
    const int w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    // The tip opens towards the middle of the area. With the centre at 500 and a tip 100 wide, a
    // mouse at 900 puts it at 788, ending 12 pixels before the pointer; a mouse at 100 puts it at
    // 124.
    const int left = mouse.x > area.getCentreX() ? mouse.x - (w + 12) : mouse.x + 24;
    const int top = mouse.y > area.getCentreY() ? mouse.y - (h + 6) : mouse.y + 6;
    // Near an edge the tip is shifted back inside the area.
    return juce::Rectangle<int> (left, top, w, h).constrainedWithin (area);
}

void KVLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    // The text is laid out again with the same settings that getTooltipBounds measured, so it fits
    // the window made for it.
    layoutTooltip (text).draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

void KVLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawRect (0, 0, width, height, 1);
}

void KVLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                               int& idealHeight)
{
    // Only the width is taken from the base look. The standard height passed in by the caller is
    // ignored, and every row, separators included, ends up 15 high.
    juce::LookAndFeel_V3::getIdealPopupMenuItemSize (text, isSeparator, 15, idealWidth, idealHeight);
    idealHeight = 15;
}

void KVLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                  juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // An up and a down arrow; a disabled box keeps them, only fainter.
    const float x = (float) bx, y = (float) by, w = (float) bw, h = (float) bh;
    // The points are fractions of the button area. At a height of 20 the upper arrow runs from 5
    // to 9 and the lower from 11 to 15, leaving a gap of 2 in the middle.
    juce::Path arrows;
    arrows.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

juce::Label* KVLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base look creates the label and the slider that asked for it takes ownership; here it is
    // only restyled.
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    label->setFont (juce::Font ("Helvetica", 8.5f, juce::Font::plain));
    // The text box is a component of its own, so it needs the slider's tooltip too.
    label->setTooltip (slider.getTooltip());
    // The label hands these on to its editor when editing starts.
    const std::pair<int, juce::uint32> editorColours[] = {
        { juce::TextEditor::textColourId, 0xff000000 },
        { juce::TextEditor::backgroundColourId, 0xcfffffff },
        { juce::TextEditor::highlightColourId, 0xff316ac5 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xffeb9b0f },
        { juce::TextEditor::focusedOutlineColourId, 0xff00b0ec },
    };
    for (const auto& [id, argb] : editorColours)
        label->setColour (id, juce::Colour (argb));
    return label;
}

void KVLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                bool drawTitleTextOnLeft)
{
    const bool active = window.isActiveWindow();
    const auto background = window.getBackgroundColour();
    g.setColour (background);
    g.fillRect (0, 0, w, h);

    const juce::Font font ((float) h * 0.65f, juce::Font::bold);
    g.setFont (font);
    int textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height and 4 pixels are added as a gap: at a height of
        // 13, a 32 by 32 icon takes 17. The lower bound of 1 prevents a division by zero.
        iconW = icon->getWidth() * iconH / juce::jmax (1, icon->getHeight()) + 4;
    }
    // From here textW covers the icon and the title together, limited to the space available.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    int x = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    // Centring uses the whole bar, so the block can run past its space. With a space of 200 from
    // 10, a bar of 400 and a block of 150, x starts at 125 and would end at 275, beyond 210; it is
    // moved back to 60.
    if (x + textW > titleSpaceX + titleSpaceW)
        x = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, x, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
    }

    // The title always starts at the left; the position above places only the icon.
    const bool ownText = window.isColourSpecified (juce::DocumentWindow::textColourId)
                         || isColourSpecified (juce::DocumentWindow::textColourId);
    // A title colour set on the window or on this look is used as it is. Otherwise it is derived
    // from the background, with less contrast while the window is inactive. Setting it here also
    // ends the icon's opacity.
    g.setColour (ownText ? window.findColour (juce::DocumentWindow::textColourId)
                         : background.contrasting (active ? 0.7f : 0.4f));
    g.drawText (window.getName(), 0, 0, 300, h, juce::Justification::centredLeft, true);
}

void KVLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent&)
{
    // The colour comes from this look and not from the header, so a table header matches the
    // scrollbar background.
    g.fillAll (findColour (juce::ScrollBar::backgroundColourId));
}

juce::Button* KVLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // The caller takes ownership of the returned button. No listener is passed because the
    // document window attaches its own.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new KVClickButton (nullptr, KVPictures::get ("firstGenCloseStrip"));
    return juce::LookAndFeel_V3::createDocumentWindowButton (buttonType);
}

void KVLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                   int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton, bool)
{
    // Buttons are placed from the right edge, and the last argument, which asks for the left side,
    // is ignored. For a bar 400 by 32 at x 0, b is 28: close goes to 365, maximise to 330 and
    // minimise to 302.
    const int b = titleBarH - titleBarH / 8;
    int x = titleBarX + titleBarW - b - b / 4;
    // A missing button takes no room, so the next one moves into its place.
    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, b, titleBarH);
        x -= b + b / 4;
    }
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, titleBarY, b, titleBarH);
        x -= b;
    }
    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, titleBarY, b, titleBarH);
}
