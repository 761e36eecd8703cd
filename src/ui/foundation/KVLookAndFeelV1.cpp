/*
 * Paints popup menus, scroll bars and labels for components that use this skin, and supplies the
 * fonts and colours they look up. JUCE calls getIdealPopupMenuItemSize while it lays a menu out
 * and drawPopupMenuItem when it paints a row; both pass the text through modeKeyOf, so the
 * measured width belongs to the words that are drawn. The menu code calls getPopupMenuFont
 * virtually, so the white skin inherits the row drawing and still gets its own face.
 */
#include "ui/foundation/KVLookAndFeelV1.h"

#include "ui/foundation/KVComboBoxV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

// Initialised in no fixed order relative to the statics of KVLookAndFeelWhite.cpp, which the menu
// code here also uses. That works because both are read while drawing or measuring, not during
// static initialisation.
const KVFontInfo KVLookAndFeelV1::widgetFontInfo_ ("DINPro", "Regular", 16.0f);
const KVFontInfo KVLookAndFeelV1::tabFontInfo_ ("KorvaneTab", "Regular", 16.0f);

// Runs before the constructor of a derived skin, so a later setColour with the same id replaces
// the value set here. The values are ARGB: a leading 00 means fully transparent.
KVLookAndFeelV1::KVLookAndFeelV1()
{
    popupTickImage = KVPictures::get ("popupTick");

    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffeeeeee));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaae2f7));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffd2d2d2));
    setColour (juce::Label::textColourId, juce::Colour (0xffdcdcdc));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff006088));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffdcdcdc));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff3c3c3c));
}

// Built on the first call and shared from then on, so a colour changed on it affects each
// component that uses this instance.
KVLookAndFeelV1& KVLookAndFeelV1::getDefault()
{
    static KVLookAndFeelV1 instance;
    return instance;
}

// Compares without regard to case but returns the table's spelling: "KBMODE" gives "kbMode", which
// is the key handed to juce::translate. An empty result means ordinary text, and callers test for
// that.
juce::String KVLookAndFeelV1::modeKeyOf (const juce::String& text)
{
    static const char* const keys[] = { "kbMode", "instMode", "soloMode", "strMode", "glissMode",
                                        "lmSlide", "lmSample", "lmHp", "lmOff" };
    for (auto* key : keys)
        if (text.equalsIgnoreCase (key))
            return key;
    return {};
}

juce::Font KVLookAndFeelV1::getTextSliderFont() { return widgetFontInfo_.getFont(); }
juce::Colour KVLookAndFeelV1::getTextSliderColour() { return juce::Colour (0xffdcdcdc); }
juce::Font KVLookAndFeelV1::getPopupMenuFont() { return widgetFontInfo_.getFont(); }
juce::Font KVLookAndFeelV1::getComboBoxFont (juce::ComboBox&) { return widgetFontInfo_.getFont(); }
juce::Font KVLookAndFeelV1::getLabelFont (juce::Label&) { return widgetFontInfo_.getFont(); }

// Ignores the track rectangle and fills the whole clip area. The thumb is 5 pixels thick and
// starts 5 pixels in, which centres it in the default width of 15; change these numbers together.
void KVLookAndFeelV1::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int, int, int, int, bool isVertical,
                                     int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
    {
        // Moves a channel a fifth of the way to white: 60 becomes 255 - 195 * 0.8 = 99, and 255
        // stays 255. Alpha is passed on unchanged, so a translucent thumb stays translucent.
        auto lighter = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((255 - c) * 0.8)); };
        thumb = juce::Colour (lighter (thumb.getRed()), lighter (thumb.getGreen()), lighter (thumb.getBlue()),
                              thumb.getAlpha());
    }
    g.setColour (thumb);
    if (isVertical)
        g.fillRoundedRectangle (5.0f, (float) thumbStart, 5.0f, (float) thumbSize, 4.0f);
    else
        g.fillRoundedRectangle ((float) thumbStart, 5.0f, (float) thumbSize, 5.0f, 4.0f);
}

void KVLookAndFeelV1::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRect (0, 0, width, height, 1);
}

void KVLookAndFeelV1::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                         const juce::Colour*)
{
    // A separator paints nothing, but still takes up the height that getIdealPopupMenuItemSize
    // gives it, so it shows as a blank gap.
    if (isSeparator)
        return;
    const juce::Rectangle<int> r (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                  juce::jmax (0, area.getHeight() - 2));
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }
    g.setColour (findColour (juce::PopupMenu::textColourId));
    // The opacity stays in force for the tick and arrow pictures as well as the text, so an
    // inactive row dims as a whole. A custom icon is drawn with its own opacity of 1.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    auto shown = text;
    // Mode keys use the Chinese text face whatever the interface language is.
    // getIdealPopupMenuItemSize makes the same choice, and the two have to change together.
    if (const auto key = modeKeyOf (text); key.isNotEmpty())
    {
        font = KVLookAndFeelWhite::textCNFontInfo_.getFont();
        shown = juce::translate (key);
    }
    // Shrinks the font for low rows: a row 13 pixels high allows a height of 10, while a 24-pixel
    // row allows about 18.4 and leaves 16 alone.
    if (font.getHeight() > (float) area.getHeight() / 1.3f)
        font.setHeight ((float) area.getHeight() / 1.3f);
    g.setFont (font);

    // Column for the tick or icon. A 24-pixel row gives r a height of 22, hence 22 * 5 / 4 = 27
    // pixels before the text starts.
    const int left = juce::jmin (r.getHeight() * 5 / 4, r.getWidth());
    if (icon != nullptr)
    {
        // The icon holds two states stacked vertically. Moving it up by half its height brings the
        // lower, ticked half into the row.
        const float dy = isTicked ? icon->getHeight() / 2.0f : 0.0f;
        icon->draw (g, 1.0f, juce::AffineTransform::translation ((float) area.getX() + 1.0f,
                                                                 (float) area.getY() - 1.0f - dy));
    }
    else if (popupTickImage.isValid())
    {
        // The tick picture is stacked the same way: upper half unticked, lower half ticked. One
        // half is drawn, so subtracting a quarter of the full height centres it: a 32-pixel
        // picture gives a 16-pixel frame starting 8 above the middle.
        const int half = popupTickImage.getHeight() / 2;
        g.drawImage (popupTickImage, area.getX() + 2, r.getY() + r.getHeight() / 2 - popupTickImage.getHeight() / 4,
                     popupTickImage.getWidth(), half, 0, isTicked ? half : 0, popupTickImage.getWidth(), half);
    }

    int textWidth = r.getWidth() - left;
    if (hasSubMenu)
    {
        // Taken out of the text width, so the label is squeezed before it can run under the arrow.
        const int arrowWidth = juce::jmin (textWidth, 31);
        g.drawImageAt (KVPictures::get ("submenuArrow"), r.getRight() - arrowWidth, area.getY() + r.getHeight() / 2 - 10);
        textWidth -= arrowWidth;
    }
    g.drawFittedText (shown, r.getX() + left, r.getY(), juce::jmax (0, textWidth), r.getHeight(),
                      juce::Justification::centredLeft, 1);
}

void KVLookAndFeelV1::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                 int& idealHeight)
{
    idealHeight = 24;
    if (isSeparator)
    {
        idealWidth = 150;
        return;
    }
    const auto key = modeKeyOf (text);
    const auto font = key.isNotEmpty() ? KVLookAndFeelWhite::textCNFontInfo_.getFont() : getPopupMenuFont();
    // Rounding up keeps the last fraction of a pixel. A text 60 wide asks for 104: less the 2
    // pixels of inset and the 27-pixel tick column, 75 remain for it in a row without a submenu.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (key.isNotEmpty() ? juce::translate (key) : text)) + 44;
}

// Boxes at least 60 wide keep 20 pixels free at the right, so 100 gives a label of 80; narrower
// ones give the label their full width.
void KVLookAndFeelV1::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (dynamic_cast<KVComboBoxV1*> (&box) != nullptr)
        label.setBounds (0, 0, 0, 0);   // that box shows a picture of its item instead
    else
        label.setBounds (0, 0, box.getWidth() >= 60 ? box.getWidth() - 20 : box.getWidth(), box.getHeight());

    auto font = getComboBoxFont (box);
    // The component name selects the size here, so renaming either box changes its font. The fixed
    // 14 also applies under the white skin, whose combo font is 12.
    if (box.getName() == "seqQuantizeBox" || box.getName() == "seqTimeSignatureBox")
        font.setHeight (14.0f);
    label.setFont (font);
    label.setJustificationType (box.getJustificationType());
}

// Uses the label's own font rather than getLabelFont, which is what lets the font set in
// positionComboBoxText take effect. During editing the text is left out, since the label's editor
// shows it.
void KVLookAndFeelV1::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto font = label.getFont();
        g.setFont (font);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // As many lines as fit whole: 40 pixels at font height 16 gives 2. The minimum of 1 keeps
        // a very low label from asking for none.
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (label.getLocalBounds());
}

// Vertical linear sliders use their full bounds; other styles get an empty slider rectangle. The
// text box rectangle stays empty in each case, so JUCE's value box takes no room.
juce::Slider::SliderLayout KVLookAndFeelV1::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    if (slider.getSliderStyle() == juce::Slider::LinearVertical)
        layout.sliderBounds = slider.getLocalBounds();
    return layout;
}
