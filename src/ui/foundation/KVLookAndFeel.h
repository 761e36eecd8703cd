/*
 * Declares the hooks through which JUCE components ask a look-and-feel for sizes, fonts, child
 * widgets and painting. JUCE drives the order: a tooltip window, for instance, takes its bounds
 * from getTooltipBounds and later hands the resulting width and height to drawTooltip, so the two
 * have to agree on margins and line breaks. Hooks that are not overridden here fall through to
 * LookAndFeel_V3.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first-generation skin: blue tooltips and scroll bars, small text
    buttons, framed text editors and the title bar of the older windows. */
class KVLookAndFeel : public juce::LookAndFeel_V3
{
public:
    KVLookAndFeel();

    static KVLookAndFeel& getDefault();

    /* Returning true makes ScrollBar reserve a square at each end for drawScrollbarButton, and the
       thumb travels between those squares. */
    bool areScrollbarButtonsVisible() override { return true; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 12; }
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool isMouseOver,
                               bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /* Must return the full size that drawTooltip needs, margins included, because the window is
       set to exactly these bounds. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    /* The slider takes ownership of the returned label and deletes it. */
    juce::Label* createSliderTextBox (juce::Slider&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    /* The window takes ownership of the new button, so return a fresh object on each call. */
    juce::Button* createDocumentWindowButton (int buttonType) override;
    /* A pointer is null when the window was created without that button. */
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;
};
