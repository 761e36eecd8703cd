#pragma once

#include "ui/foundation/KVTextSlider.h"

/** The sample editor's cell slider: an unbound drag-and-type number that
    remembers the table row and column (7 tune, 8 gain) it serves. A fine cell
    moves a few steps a pixel of drag and one step a wheel notch, where a
    plain one covers its range in 100 pixels. */
class RowTextSlider : public KVTextSlider
{
public:
    RowTextSlider (juce::Slider::Listener* listener, double step);
    ~RowTextSlider() override;

    /** Fine steps: stepsPerPixel steps a pixel of drag, one step a wheel notch. */
    void setFine (double stepsPerPixel);

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    int row = 0;
    int columnId = 0;
    /** The value when the current gesture started. */
    double gestureStartValue = 0.0;

private:
    juce::Slider::Listener* owner;
    bool fine = false;
};
