/*
 * Keeps three equally long level histories and draws them as curves that scroll left. append()
 * drops the oldest value of each and asks for a repaint; paint() then turns the vectors into
 * paths, with columnFor() and rowFor() giving the position of each point. Nothing is drawn between
 * construction or clearHistory() and the next append().
 */
#include "ui/pages/WaveUIGL.h"

#include <algorithm>

const juce::Rectangle<int> WaveUIGL::waveArea_ { 316, 48, 662, 187 };

WaveUIGL::WaveUIGL()
{
    // The count comes from waveArea_, not from the component's own size: 662 / 2 = 331 points.
    const auto n = (size_t) (waveArea_.getWidth() / pointSpacing);
    reduction.assign (n, 0.0f);
    input.assign (n, silentDb);
    output.assign (n, silentDb);
    setInterceptsMouseClicks (false, false);
    setName ("WaveUIGL");
}

void WaveUIGL::append (float gr, float in, float out)
{
    waitingForData = false;
    // Moves the oldest value to the back, where it is overwritten below, so the length stays
    // fixed.
    for (auto* h : { &reduction, &input, &output })
        std::rotate (h->begin(), h->begin() + 1, h->end());
    reduction.back() = gr;
    input.back() = in;
    output.back() = out;
    repaint();
}

void WaveUIGL::clearHistory()
{
    std::fill (reduction.begin(), reduction.end(), 0.0f);
    std::fill (input.begin(), input.end(), silentDb);
    std::fill (output.begin(), output.end(), silentDb);
    waitingForData = true;
    repaint();
}

// At a height of 187, -30 dB gives 30 / 60 * 187 = 93.5. The result is not clamped, so silentDb
// lands just below the bottom edge.
float WaveUIGL::rowFor (float db) const { return (-db / -floorDb) * (float) getHeight(); }

float WaveUIGL::columnFor (int i) const
{
    return (float) getWidth() - (float) (pointSpacing * (getPointCount() - 1 - i));
}

juce::Path WaveUIGL::lineOf (const std::vector<float>& levels) const
{
    juce::Path p;
    for (int i = 0; i < (int) levels.size(); ++i)
    {
        const juce::Point<float> at (columnFor (i), rowFor (levels[(size_t) i]));
        if (i == 0)
            p.startNewSubPath (at);
        else
            p.lineTo (at);
    }
    return p;
}

juce::Path WaveUIGL::areaOf (const std::vector<float>& levels) const
{
    auto p = lineOf (levels);
    // Closes the shape along the silentDb row, outside the visible part.
    p.lineTo (columnFor (getPointCount() - 1), rowFor (silentDb));
    p.lineTo (columnFor (0), rowFor (silentDb));
    p.closeSubPath();
    return p;
}

void WaveUIGL::paint (juce::Graphics& g)
{
    if (waitingForData)
        return;
    // Levels below the floor end at the bottom edge, as the area is cut there.
    g.reduceClipRegion (getLocalBounds());
    const juce::Colour white (juce::Colours::white);
    g.setColour (white.withAlpha (0.06f));
    g.fillPath (areaOf (input));
    g.setColour (white.withAlpha (0.15f));
    g.strokePath (lineOf (input), juce::PathStrokeType (1.0f));
    g.setColour (white.withAlpha (0.03f));
    g.fillPath (areaOf (output));
    g.setColour (white.withAlpha (0.5f));
    g.strokePath (lineOf (output), juce::PathStrokeType (2.0f));
    g.setColour (juce::Colour::fromFloatRGBA (0.93333f, 0.0f, 0.22353f, 0.75f));
    g.strokePath (lineOf (reduction), juce::PathStrokeType (2.0f));
}
