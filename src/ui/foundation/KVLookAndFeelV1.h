#pragma once

#include "ui/foundation/KVFontInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark skin of the main pages. The pages draw almost everything from
    picture strips, so this skin switches JUCE's own drawing off and supplies
    the colours, fonts, popup menus, thin scroll bars and labels. */
class KVLookAndFeelV1 : public juce::LookAndFeel_V3
{
public:
    KVLookAndFeelV1();

    static KVLookAndFeelV1& getDefault();

    static const KVFontInfo widgetFontInfo_;
    static const KVFontInfo tabFontInfo_;

    /** The popup-menu mode keys that are drawn translated in the Chinese text face. */
    static bool isModeKey (const juce::String& text) { return modeKeyOf (text).isNotEmpty(); }
    /** The mode key a text stands for, in any case, as the translation files spell it; empty for other texts. */
    static juce::String modeKeyOf (const juce::String& text);

    virtual juce::Font getTextSliderFont();
    virtual juce::Colour getTextSliderColour();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 15; }
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           const juce::Slider::SliderStyle, juce::Slider&) override {}
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                     const juce::Image*, bool) override {}

    juce::Image popupTickImage;
};
