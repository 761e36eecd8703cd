#pragma once

#include "ui/foundation/SeeThroughMargin.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip window, switched off by disabling it: disabled, it
    finds no tip under the pointer, so none appears and one showing goes at
    its next look. (A delay too long to wait out would not do: the window adds
    it to a 32-bit millisecond counter, which wraps after some 25 days up.)
    Not opaque: the skin's bubble leaves see-through corners round it, which
    take the bubble's colour where the desktop would show them black. */
class KVTooltipWindow : public juce::TooltipWindow, private juce::ImageEffectFilter
{
public:
    explicit KVTooltipWindow (juce::Component* parent = nullptr, int millisecondsBeforeTipAppears = 700);
    ~KVTooltipWindow() override;

    juce::String getTipFor (juce::Component&) override;

private:
    /** Lays the painted tip over the bubble's colour where the corners cannot
        be see-through: the framework's tooltip window keeps its own painting
        private, so nothing can be drawn under it from a paint of ours. */
    void applyEffect (juce::Image& tip, juce::Graphics&, float scaleFactor, float alpha) override;

    SeeThroughMargin corners { *this };
};
