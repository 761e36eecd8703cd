/*
 * Keeps two curves of decibel values and draws them over vertical grid lines, the first as a
 * filled area and the second as a line on top. setSpectra and clear change the stored data and ask
 * for a repaint; paint then builds both outlines through shapeOf, scaled to the current size.
 */
#include "ui/pages/EQSpectrum.h"

#include <cmath>

const std::vector<float>& EQSpectrum::gridFrequencies()
{
    static const std::vector<float> grid { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                                           1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };
    return grid;
}

EQSpectrum::EQSpectrum() { setInterceptsMouseClicks (false, false); }

// Three decades span the width: 200 Hz gives log10 (10) / 3, a third of it. The frequency must be
// above zero.
float EQSpectrum::xFor (float f) const
{
    return std::log10 (f / 20.0f) / 3.0f * (float) getWidth();
}

void EQSpectrum::setSpectra (const std::vector<float>& newPre, const std::vector<float>& newPost)
{
    if (! newPre.empty())
        pre = newPre;
    if (! newPost.empty())
        post = newPost;
    repaint();
}

void EQSpectrum::clear()
{
    pre.clear();
    post.clear();
    repaint();
}

juce::Path EQSpectrum::shapeOf (const std::vector<float>& db, bool closed) const
{
    juce::Path p;
    // One point would make the step below divide by zero, and an empty vector has no db[0].
    if (db.size() < 2)
        return p;
    const float h = (float) getHeight();
    auto yFor = [h] (float v)
    {
        // Any non-finite value drops to the bottom, since clamping would let a NaN through. After
        // that 6 dB maps to 0, -42 dB to h / 2 and -90 dB to h.
        if (! std::isfinite (v))
            v = bottomDb;
        return (topDb - juce::jlimit (bottomDb, topDb, v)) / (topDb - bottomDb) * h;
    };
    const float step = (float) getWidth() / (float) (db.size() - 1);
    p.startNewSubPath (0.0f, yFor (db[0]));
    for (size_t i = 1; i < db.size(); ++i)
        p.lineTo ((float) i * step, yFor (db[i]));
    if (closed)
    {
        p.lineTo ((float) getWidth(), h);
        p.lineTo (0.0f, h);
        p.closeSubPath();
    }
    return p;
}

void EQSpectrum::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x0fffffff));
    for (float f : gridFrequencies())
        g.fillRect (xFor (f), 0.0f, 1.0f, (float) getHeight());
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillPath (shapeOf (pre, true));
    g.setColour (juce::Colour (0xff00b0ec).withAlpha (0.35f));
    g.strokePath (shapeOf (post, false), juce::PathStrokeType (1.0f));
}
