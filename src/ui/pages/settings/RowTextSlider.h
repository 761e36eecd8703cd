#pragma once

#include "ui/foundation/KVTextSlider.h"

/** The sample editor's cell slider: an unbound drag-and-type number that
    remembers the table row and column (7 tune, 8 gain) it serves. */
class RowTextSlider : public KVTextSlider
{
public:
    RowTextSlider (juce::Slider::Listener* listener, double step);
    ~RowTextSlider() override;

    int row = 0;
    int columnId = 0;
    /** The value when the current gesture started. */
    double gestureStartValue = 0.0;
};
