/*
 * Installs the window as the image effect on itself, so the framework hands the finished tip
 * picture to applyEffect, which can put a fill under it.
 */
#include "ui/foundation/KVTooltipWindow.h"

KVTooltipWindow::KVTooltipWindow (juce::Component* parent, int millisecondsBeforeTipAppears)
    : juce::TooltipWindow (parent, millisecondsBeforeTipAppears)
{
    setOpaque (false);
    setComponentEffect (this);
}

KVTooltipWindow::~KVTooltipWindow()
{
    // The effect is this very object: the component must drop its pointer before the object goes.
    setComponentEffect (nullptr);
}

juce::String KVTooltipWindow::getTipFor (juce::Component& c)
{
    return isEnabled() ? juce::TooltipWindow::getTipFor (c) : juce::String();
}

void KVTooltipWindow::applyEffect (juce::Image& tip, juce::Graphics& g, float, float alpha)
{
    // A desktop without transparency would show the corners round the bubble black.
    if (! corners.isSeeThrough())
        g.fillAll (findColour (juce::TooltipWindow::backgroundColourId).withMultipliedAlpha (alpha));
    g.setOpacity (alpha);
    g.drawImageAt (tip, 0, 0);
}
