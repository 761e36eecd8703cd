#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVImageControl.h"

/** A number that the user drags up and down or types in: 100 pixels of drag
    cover the range (in log mode, the range's decades). A plain click opens the
    entry field. Each drag and each typed entry reaches the listener framed by
    sliderDragStarted and sliderDragEnded; inside sliderValueChanged the
    listener reads in dragDelta the change the gesture asked for. */
class KVTextSlider : public juce::Slider, public KVImageControl, public KVBoundControl, private juce::Label::Listener
{
public:
    /** A field in log mode (logScale) drags over the decades of its range; a
        range that does not start above 0 leaves it linear. */
    KVTextSlider (juce::Slider::Listener* listener, const juce::Image& background, KVParameterList* list, int id,
                  double interval, const juce::String& unit = {}, bool logScale = false);

    void update() override;
    float getBoundValue() const override { return (float) getValue(); }

    /** Digits after the point for an interval (0.1 gives 1, 0.01 gives 2, 1 gives 0). */
    static int decimalsFor (double interval);
    /** What the field shows: the value, or "--" for a value that does not
        apply (under the mouse too) unless alwaysShowValue is set. */
    juce::String valueText() const;

    /** The range of an unbound slider, or a narrower one for a bound slider.
        A field made in log mode stays in it while the range allows. */
    void setValueRange (double minimum, double maximum, double interval);
    bool isLogMode() const { return logMode; }
    /** A drag moves the value by perPixel a pixel instead of the range per 100 pixels (linear mode). */
    void setFineSteps (double perPixel);

    /** The change the current gesture asked for, read by the listener in
        sliderValueChanged: a drag's distance times the range (in log mode the
        factor it asks for), neither clamped nor snapped, so that the owner can
        move other values by it where this one stops at its end; the typed
        number minus the value before; the wheel's step. */
    double dragDelta = 0.0;

    bool applicable = true;         // false: "--" at rest and no drags (a control that does not apply)
    bool alwaysShowValue = false;   // the value even where it does not apply
    juce::String unit;
    int decimals = 0;

    // A page's own font and colour for the value and the entry field, in place of the skin's.
    bool hasFontOverride = false;
    bool hasColourOverride = false;
    juce::Font fontOverride;
    juce::Colour colourOverride;

    /** The font and colour the value is written in: the page's override or the skin's. */
    juce::Font valueFont();
    juce::Colour valueColour();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    /** The slider's own wheel step, framed for the listener like a drag. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    juce::Label entry;   // the in-place entry field

protected:
    /** Whether the field is drawn as under the mouse (its hover picture). */
    virtual bool isHovered() const { return isMouseOverOrDragging(); }
    /** Shows a value the user asked for (held in range) and tells the listener. */
    void setFromUser (double value);

private:
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    double valueForDrag (int dy) const;
    double deltaForDrag (int dy) const;
    void updateLogMode();
    bool canOpenEntry() const;

    juce::Slider::Listener* listener;
    bool logScale = false;   // asked for when made
    bool logMode = false;    // and possible in the range
    double dragPixels = 100.0;   // pixels of drag that cover the range
    bool dragging = false;
    bool ignoreGesture = false;
    double dragStartValue = 0.0;
};
