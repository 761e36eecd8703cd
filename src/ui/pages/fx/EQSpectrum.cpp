/*
 * Keeps the latest pair of spectra and shows them over a frequency grid, drawn by paint() or, once
 * the GL is initialised, by EQGLCore. setSpectra() and clear() change the data under glLock and
 * then ask for a repaint; renderOverBackground() copies it under the same lock and draws from the
 * copy. paint() reads the spectra without the lock, so it must not run at the same time as those
 * two setters.
 */
#include "ui/pages/fx/EQSpectrum.h"

#include <cmath>

const std::vector<float>& EQSpectrum::gridFrequencies()
{
    static const std::vector<float> grid { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                                           1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };
    return grid;
}

EQSpectrum::EQSpectrum() : GLSubComponent ({}, nullptr) { setInterceptsMouseClicks (false, false); }

float EQSpectrum::xFor (float f) const
{
    // The width covers three decades: 200 Hz lies at a third of it and 2000 Hz at two thirds.
    return std::log10 (f / 20.0f) / 3.0f * (float) getWidth();
}

float EQSpectrum::levelFor (float magnitude, float length)
{
    // Also catches NaN, and the length of 0 held before the first frame. Otherwise a magnitude of
    // a tenth of the length gives -20 dB.
    if (! (length > 0.0f))
        return bottomDb;
    return 20.0f * std::log10 (EQGLCore::drawableMagnitude (magnitude, length) / length);
}

void EQSpectrum::setSpectra (const std::vector<float>& newPre, const std::vector<float>& newPost, int length)
{
    {
        const std::lock_guard<std::mutex> lock (glLock);
        // The FFT length follows the rate the unit runs at, so it comes with every frame.
        fftLength = (float) length;
        if (! newPre.empty())
            pre = newPre;
        if (! newPost.empty())
            post = newPost;
    }
    repaint();
}

void EQSpectrum::clear()
{
    {
        const std::lock_guard<std::mutex> lock (glLock);
        // Emptying has to happen here, as setSpectra() takes an empty vector to mean no change.
        pre.clear();
        post.clear();
    }
    repaint();
}

juce::Path EQSpectrum::shapeOf (const std::vector<float>& magnitudes, bool closed) const
{
    juce::Path p;
    // One magnitude gives no line, and the step below would divide by zero.
    if (magnitudes.size() < 2)
        return p;
    const float h = (float) getHeight();
    auto yFor = [this, h] (float m)
    {
        // Levels above topDb run along the top edge. With the range of 0 to -90 dB, -45 dB lies at
        // half the height.
        const float v = juce::jlimit (bottomDb, topDb, levelFor (m, fftLength));
        return (topDb - v) / (topDb - bottomDb) * h;
    };
    const float step = (float) getWidth() / (float) (magnitudes.size() - 1);
    p.startNewSubPath (0.0f, yFor (magnitudes[0]));
    for (size_t i = 1; i < magnitudes.size(); ++i)
        p.lineTo ((float) i * step, yFor (magnitudes[i]));
    // The closed shape goes down to both bottom corners for filling; the open one is stroked, so
    // it must not include those edges.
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
    // The grid stays painted over the GL's spectra; only the spectra move to the GL.
    g.setColour (juce::Colour (0x0fffffff));
    for (float f : gridFrequencies())
        g.fillRect (xFor (f), 0.0f, 1.0f, (float) getHeight());
    if (isGLInitialised())
        return;
    // The same layers as the GL draws, in its order.
    const std::pair<const std::vector<float>*, bool> layers[] = { { &pre, true }, { &pre, false },
                                                                  { &post, true }, { &post, false } };
    // Matched to layers by index, so both lists must keep the same order.
    const juce::Colour colours[] = { EQGLCore::preFillColour, EQGLCore::preLineColour, EQGLCore::postFillColour,
                                     EQGLCore::postLineColour };
    for (int i = 0; i < 4; ++i)
    {
        const auto& [spectrum, filled] = layers[i];
        g.setColour (colours[i]);
        if (filled)
            g.fillPath (shapeOf (*spectrum, true));
        else
            g.strokePath (shapeOf (*spectrum, false), juce::PathStrokeType (1.0f));
    }
}

void EQSpectrum::resized()
{
    // The GL thread reads the area and page size in its copy, so they change under the lock as
    // well. Without a parent the page size stays as it was.
    const std::lock_guard<std::mutex> lock (glLock);
    areaInPage = getBoundsInParent().toFloat();
    if (auto* page = getParentComponent())
        pageSize = { (float) page->getWidth(), (float) page->getHeight() };
}

void EQSpectrum::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    if (context != nullptr)
        core.initGL (*context);
}

void EQSpectrum::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    // The program is a GL object and has to be deleted while its context still exists.
    core.releaseGL();
}

void EQSpectrum::renderOverBackground (float scale)
{
    if (context == nullptr || ! core.hasProgram())
        return;
    {
        const std::lock_guard<std::mutex> lock (glLock);
        if (pre.empty() && post.empty())
            return;
        // glFrame is a member, so its vectors can reuse their memory from frame to frame. The
        // drawing itself runs after the lock is released.
        glFrame.pre = pre;
        glFrame.post = post;
        glFrame.fftLength = fftLength;
        glFrame.area = areaInPage;
        glFrame.pageSize = pageSize;
        glFrame.topDb = topDb;
    }
    core.renderGL (*context, scale, glFrame);
}
