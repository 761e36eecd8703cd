#pragma once

#include "ui/foundation/KVLookAndFeelV1.h"

/** The white skin of dialogs, lists, the settings window and alert boxes.
    Texts follow the interface language at the moment they are drawn. */
class KVLookAndFeelWhite : public KVLookAndFeelV1
{
public:
    KVLookAndFeelWhite();

    static KVLookAndFeelWhite& getDefault();

    static const KVFontInfo textENFontInfo_;
    static const KVFontInfo smallTitleENFontInfo_;
    static const KVFontInfo titleENFontInfo_;
    static const KVFontInfo textCNFontInfo_;
    static const KVFontInfo smallTitleCNFontInfo_;
    static const KVFontInfo titleCNFontInfo_;
    static const KVFontInfo textSliderFontInfo_;
    static const juce::Colour textColour_;
    static const juce::Colour titleColour_;

    /** The interface's text font: Chinese when the language is 1. */
    static juce::Font textFont();

    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    int getAlertBoxWindowFlags() override { return 0; }
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>&, juce::Colour, bool, bool) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void preparePopupMenuWindow (juce::Component& window) override { window.setOpaque (false); }
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    /** A text field is a box of its own: the editor's background and outline
        colours (the focused outline while it takes typing). Where the skin's
        own transparent colours stand, nothing shows, as before. */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool isMouseOver, bool isMouseDragging) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    juce::Font getTextSliderFont() override;
    juce::Colour getTextSliderColour() override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    int tooltipCorner = 0;   // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: where the pointer sits
};
