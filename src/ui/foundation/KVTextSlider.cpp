/*
 * Shows a parameter as text that can be dragged, wheeled, reset or typed over. The slider's value
 * is mostly set silently and the stored listener is called directly, with the user's changes
 * placed between sliderDragStarted() and sliderDragEnded(). mouseDown() records the start value,
 * mouseDrag() computes new values from it, and mouseUp() either ends the drag or opens the text
 * entry. During a drag, dragDelta carries the change asked for, which can exceed the change the
 * range allows.
 */
#include "ui/foundation/KVTextSlider.h"

#include "ui/foundation/KVLookAndFeelV1.h"

#include <cmath>

KVTextSlider::KVTextSlider (juce::Slider::Listener* l, const juce::Image& background, KVParameterList* list, int id,
                            double interval, const juce::String& u, bool log)
    : juce::Slider (juce::String()), KVImageControl (background),
      KVBoundControl (list, id, dynamic_cast<juce::ChangeListener*> (l)), unit (u), listener (l), logScale (log)
{
    jassert (listener != nullptr);   // a drag or an entry has nobody to tell otherwise
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    decimals = decimalsFor (interval);
    if (isBound())
    {
        if (maximum() > minimum())
            setRange (minimum(), maximum(), interval);
        setValue (readParameter(), juce::dontSendNotification);
        setTooltip (parameterTooltip());
    }
    // Log mode depends on the range, so it is settled only after setRange().
    updateLogMode();
    entry.setName ("VLabel");
    entry.setJustificationType (juce::Justification::centred);
    entry.addListener (this);
    entry.setVisible (false);
    addChildComponent (entry);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setRepaintsOnMouseActivity (true);
}

int KVTextSlider::decimalsFor (double interval)
{
    // An interval of 0.25 leaves the fraction 25 and so two decimals; 1.0 leaves 0 or nothing and
    // gives none.
    const auto fraction = juce::String (interval).fromFirstOccurrenceOf (".", false, false);
    return fraction.isEmpty() || fraction == "0" ? 0 : fraction.length();
}

juce::String KVTextSlider::valueText() const
{
    // A value that does not apply is not shown at all, not even under the
    // mouse: a number there would look like a setting that acts.
    if (! (applicable || alwaysShowValue))
        return "--";
    const double v = getValue();
    auto text = decimals > 0 ? juce::String (v, decimals) : juce::String ((int) v);
    return unit.isEmpty() ? text : text + " " + unit;
}

void KVTextSlider::setValueRange (double minimum, double maximum, double interval)
{
    if (maximum > minimum)
        setRange (minimum, maximum, interval);
    decimals = decimalsFor (interval);
    updateLogMode();
}

void KVTextSlider::updateLogMode()
{
    // The logarithm needs positive limits, so a range starting at 0 or below stays linear even
    // when logScale is set.
    logMode = logScale && getMinimum() > 0.0 && getMaximum() > getMinimum();
}

void KVTextSlider::setFineSteps (double perPixel)
{
    // dragPixels is the drag length for the whole range: a linear range of 200 at 0.5 per pixel
    // takes 400 pixels.
    if (perPixel > 0.0 && getMaximum() > getMinimum())
        dragPixels = (getMaximum() - getMinimum()) / perPixel;
}

void KVTextSlider::update()
{
    setValue (readParameter(), juce::dontSendNotification);
    repaint();
    sendChangeMessage();
}

double KVTextSlider::valueForDrag (int dy) const
{
    // In log mode the drag asks for a factor, else for a step.
    return logMode ? dragStartValue * deltaForDrag (dy) : dragStartValue + deltaForDrag (dy);
}

// For a log range of 10 to 1000, a drag up by half of dragPixels gives an exponent of 0.5 times 2,
// so a factor of 10; for a linear range of 0 to 100 it gives a step of 50. A downward drag gives a
// factor below 1 or a negative step.
double KVTextSlider::deltaForDrag (int dy) const
{
    const double lo = getMinimum(), hi = getMaximum();
    const double fraction = dy / dragPixels;
    if (logMode)
        return std::pow (10.0, fraction * (std::log10 (hi) - std::log10 (lo)));
    return fraction * (hi - lo);
}

void KVTextSlider::setFromUser (double value)
{
    // The value is clamped and stored before the listener is called, so the listener can read it
    // from this slider. It is called even when the value did not change.
    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::dontSendNotification);
    updateNeeded = false;   // we show it already; a refresh would only repaint
    if (listener != nullptr)
        listener->sliderValueChanged (this);
    repaint();
}

void KVTextSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    ignoreGesture = false;
    // A log drag multiplies the start value, so that is held at the minimum, which is above 0. In
    // linear mode both arguments are the same value.
    dragStartValue = juce::jmax (getValue(), logMode ? getMinimum() : getValue());
    switch (modifierFor (e.mods))
    {
        case Modifier::automationWindow:
            ignoreGesture = true;
            openAutomationWindow();
            return;
        case Modifier::reset:
            ignoreGesture = true;
            if (listener != nullptr) listener->sliderDragStarted (this);
            setFromUser (defaultValue());
            if (listener != nullptr) listener->sliderDragEnded (this);
            return;
        // A plain press changes nothing yet: mouseDrag() or mouseUp() decides whether it becomes a
        // drag or an entry.
        case Modifier::none:
            return;
    }
}

void KVTextSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoreGesture || ! applicable || e.mods.isPopupMenu())
        return;
    const int dy = -e.getDistanceFromDragStartY();
    // Zero distance is ignored only before the drag has begun; later it must count, so that
    // returning to the start point restores the start value.
    if (dy == 0 && ! dragging)
        return;
    if (! dragging)
    {
        dragging = true;
        dragDelta = logMode ? 1.0 : 0.0;
        if (listener != nullptr)
            listener->sliderDragStarted (this);
    }
    const double before = getValue();
    const double previousDelta = dragDelta;
    // Each move is worked out from dragStartValue and the whole distance, not from the last value,
    // so rounding to the interval does not build up.
    dragDelta = deltaForDrag (dy);
    setValue (juce::jlimit (getMinimum(), getMaximum(), valueForDrag (dy)), juce::dontSendNotification);
    updateNeeded = false;
    // Past the end of the range this value stays put while the asked change still grows.
    if ((getValue() != before || dragDelta != previousDelta) && listener != nullptr)
        listener->sliderValueChanged (this);
    repaint();
}

void KVTextSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! applicable || entry.isBeingEdited())
        return;
    // The base class turns the wheel into a value, and the change is read off afterwards: a move
    // from 100 to 110 gives 1.1 in log mode and 10 otherwise.
    const double before = getValue();
    if (listener != nullptr) listener->sliderDragStarted (this);
    juce::Slider::mouseWheelMove (e, wheel);
    dragDelta = logMode ? getValue() / before : getValue() - before;   // log mode: a factor, as a drag gives
    if (getValue() != before)
    {
        updateNeeded = false;
        if (listener != nullptr) listener->sliderValueChanged (this);
        repaint();
    }
    // Sent even when the wheel changed nothing, so that each start has its end.
    if (listener != nullptr) listener->sliderDragEnded (this);
}

void KVTextSlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        if (listener != nullptr)
            listener->sliderDragEnded (this);
        return;
    }
    // A value that does not apply is not typed in either.
    if (! ignoreGesture && applicable && ! e.mouseWasDraggedSinceMouseDown() && canOpenEntry())
    {
        // The label holds the bare number; editorShown() adds the unit.
        entry.setText (decimals > 0 ? juce::String (getValue(), decimals) : juce::String ((int) getValue()),
                       juce::dontSendNotification);
        entry.setVisible (true);
        entry.showEditor();
    }
}

void KVTextSlider::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The field opens as it reads: the unit after the number, in the field's
    // font and colour, centred; the digits are typed over the whole text.
    editor.setText (unit.isEmpty() ? entry.getText() : entry.getText() + " " + unit, false);
    editor.setInputRestrictions (0, "-0123456789.");
    editor.setJustification (juce::Justification::centred);
    const auto font = valueFont();
    const auto colour = valueColour();
    editor.setColour (juce::TextEditor::textColourId, colour);
    editor.applyFontToAllText (font);
    editor.applyColourToAllText (colour);
    editor.setBorder (juce::BorderSize<int> (0));
    const int fontHeight = (int) font.getHeight();
    // Centres the line vertically: a font height of 12 in an editor 20 high gives a top indent of
    // 4, and a left indent of 6.
    editor.setIndents (fontHeight / 2, (editor.getHeight() - fontHeight) / 2);
    editor.selectAll();
}

void KVTextSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    entry.setVisible (false);
    repaint();
}

juce::Font KVTextSlider::valueFont()
{
    if (hasFontOverride)
        return fontOverride;
    auto* skin = dynamic_cast<KVLookAndFeelV1*> (&getLookAndFeel());
    return skin != nullptr ? skin->getTextSliderFont() : KVLookAndFeelV1::widgetFontInfo_.getFont();
}

juce::Colour KVTextSlider::valueColour()
{
    if (hasColourOverride)
        return colourOverride;
    auto* skin = dynamic_cast<KVLookAndFeelV1*> (&getLookAndFeel());
    return skin != nullptr ? skin->getTextSliderColour() : juce::Colour (0xffdcdcdc);
}

bool KVTextSlider::canOpenEntry() const
{
    return isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled());
}

void KVTextSlider::labelTextChanged (juce::Label*)
{
    entry.setVisible (false);
    // Any text counts; what is not a number reads as 0, which the range then clamps.
    if (listener != nullptr) listener->sliderDragStarted (this);
    // getDoubleValue() reads the leading number and stops at other text, so "12 Hz" gives 12 when
    // the unit was left in place.
    const double typed = entry.getText().getDoubleValue();
    dragDelta = typed - getValue();
    setFromUser (typed);
    if (listener != nullptr) listener->sliderDragEnded (this);
}

void KVTextSlider::resized()
{
    entry.setBounds (getLocalBounds());
}

void KVTextSlider::paint (juce::Graphics& g)
{
    const bool lit = isHovered() || entry.isBeingEdited();
    const int frames = numFrames (getHeight());
    // With two or more frames a picture is always drawn, and the second marks hover or editing; a
    // single frame appears only then, leaving bare text at rest.
    if (frames >= 2)
        drawFrame (g, lit ? 1 : 0, getHeight());
    else if (frames == 1 && lit)
        drawFrame (g, 0, getHeight());

    // The open editor shows the number itself, so the value text must not be drawn beneath it.
    if (entry.isBeingEdited())
        return;
    g.setFont (valueFont());
    g.setColour (valueColour());
    g.drawText (valueText(), getLocalBounds(), juce::Justification::centred, false);
}
