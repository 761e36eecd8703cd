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
    // The upright petal stands at the bottom; its pivot lies about half the
    // height up, so each rotated copy points outward from the centre.
    const float w = (float) getWidth(), h = (float) getHeight();
    const float pw = w / 11.0f, ph = h / 3.8f;
    const float petalX = w * 0.5f - pw * 0.5f, petalY = h - ph;
    const juce::Point<float> pivot (petalX + pw * 0.5f, petalY - ph / 1.1f);
    const auto petalColour = colourFor (petalColourId, juce::Colour (0xd4ffffff));
    const auto trailColour = colourFor (trailColourId, juce::Colour (0xcc808080));
    // Twelve places, the fractions of a turn summed in single precision as the
    // ring was always laid out (the thirteenth, a whole turn, is not drawn).
    float angle = 0.0f;
    for (int i = 0; i < 12; ++i, angle += 0.0833f)
    {
        juce::Path petal;
        petal.addRoundedRectangle (petalX, petalY, pw, ph, h / 40.0f);
        petal.applyTransform (juce::AffineTransform::rotation (angle * juce::MathConstants<float>::twoPi, pivot.x, pivot.y));
        g.setColour (petalColour);
        g.fillPath (petal);
        // The grey trail: the petal just lit is darkest and each earlier one
        // has faded by another 75 ms of its 500 ms.
        const int behind = (currentIndex - i + 24) % 12;
        if (currentIndex > 0 && behind * 75 < 500)
        {
            g.setColour (trailColour.withMultipliedAlpha (1.0f - (float) (behind * 75) / 500.0f));
            g.fillPath (petal);
        }
    }
}
