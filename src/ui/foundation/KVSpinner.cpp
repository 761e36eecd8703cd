#include "ui/foundation/KVSpinner.h"

KVSpinner::KVSpinner()
{
    setInterceptsMouseClicks (false, false);
}

void KVSpinner::visibilityChanged()
{
    if (isVisible())
        startTimer (75);
    else
        stopTimer();
}

void KVSpinner::step()
{
    currentIndex = currentIndex % 12 + 1;
    lastStepTime = juce::Time::getMillisecondCounter();
    repaint();
}

juce::Colour KVSpinner::colourFor (int colourId, juce::Colour fallback) const
{
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);
    return fallback;
}

void KVSpinner::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float pw = w / 11.0f, ph = h / 3.8f;
    const float petalX = w / 2.0f - pw / 2.0f, petalY = h / 2.0f - h / 2.0f;
    const juce::Point<float> pivot (petalX + pw / 2.0f, petalY + ph * 1.9f);
    const auto petalColour = colourFor (petalColourId, juce::Colour (0xd4ffffff));
    const auto trailColour = colourFor (trailColourId, juce::Colour (0xcc808080));
    for (int i = 0; i < 12; ++i)
    {
        const float angle = (float) i * 0.0833f * juce::MathConstants<float>::twoPi;
        juce::Path petal;
        petal.addRoundedRectangle (petalX, petalY, pw, ph, h / 40.0f);
        petal.applyTransform (juce::AffineTransform::rotation (angle, pivot.x, pivot.y));
        g.setColour (petalColour);
        g.fillPath (petal);
        // The grey trail: the petal just passed is darkest and each earlier one
        // has faded by another 75 ms of its 500 ms.
        const int behind = (currentIndex - 1 - i + 24) % 12;
        if (currentIndex > 0 && behind * 75 < 500)
        {
            g.setColour (trailColour.withMultipliedAlpha (1.0f - (float) (behind * 75) / 500.0f));
            g.fillPath (petal);
        }
    }
}
