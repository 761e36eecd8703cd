/*
 * Keeps three fixed-length level histories and draws them in one of two ways: paint builds paths
 * while GL is not initialised, and renderOverBackground feeds the same values to a shader program.
 * append and clearHistory change the histories, and copyForGL hands them to the GL thread with the
 * page size under glLock. The program made in newOpenGLContextCreated must exist before
 * renderOverBackground draws. Both ways share colours and the mapping of 0 to -60 dB onto the
 * display's height, so a change to one belongs in the other too.
 */
#include "ui/pages/fx/WaveUIGL.h"

#include "ui/pages/fx/GLDisplayDrawing.h"

#include <algorithm>

using namespace juce::gl;

const juce::Rectangle<int> WaveUIGL::waveArea_ { 316, 48, 662, 187 };

const juce::String WaveUIGL::vertexShader_ = R"(
attribute float amplitude;
attribute float pointX;
uniform vec2 yRange;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    destinationColour = sourceColour;
    float yL = yRange.y - yRange.x;
    float y = yRange.x + (amplitude / 60.0 + 1.0) * yL;
    gl_Position = vec4 (pointX, y, 0.0, 1.0);
}
)";

const juce::String WaveUIGL::fragmentShader_ = GLDisplayDrawing::levelFragmentShader;

WaveUIGL::WaveUIGL() : GLSubComponent ({}, nullptr)
{
    // 662 / 2 gives 331 points. The vectors keep this length from here on, so append needs no size
    // check.
    const auto n = (size_t) (waveArea_.getWidth() / pointSpacing);
    reduction.assign (n, 0.0f);
    input.assign (n, silentDb);
    output.assign (n, silentDb);
    setInterceptsMouseClicks (false, false);
    setName ("WaveUIGL");
}

void WaveUIGL::append (float gr, float in, float out)
{
    const std::lock_guard<std::mutex> lock (glLock);
    waitingForData = false;
    // Rotating left brings the oldest value to the back, where the new one overwrites it; nothing
    // is allocated under the lock.
    for (auto* h : { &reduction, &input, &output })
        std::rotate (h->begin(), h->begin() + 1, h->end());
    reduction.back() = gr;
    input.back() = in;
    output.back() = out;
    repaint();
}

void WaveUIGL::clearHistory()
{
    const std::lock_guard<std::mutex> lock (glLock);
    std::fill (reduction.begin(), reduction.end(), 0.0f);
    std::fill (input.begin(), input.end(), silentDb);
    std::fill (output.begin(), output.end(), silentDb);
    waitingForData = true;
    repaint();
}

// -30 dB in a component 187 high gives 30 / 60 * 187 = 93.5; silentDb gives about 190, just past
// the bottom edge.
float WaveUIGL::rowFor (float db) const { return (-db / -floorDb) * (float) getHeight(); }

float WaveUIGL::columnFor (int i) const
{
    // Counts back from the right edge: at width 662 the newest point, 330, lies at 662 and point 0
    // at 662 - 660 = 2.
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
    // Goes down at the newest point and back to the oldest, so the outline runs round the area.
    // This baseline lies below the component and is cut by the clip set in paint.
    p.lineTo (columnFor (getPointCount() - 1), rowFor (silentDb));
    p.lineTo (columnFor (0), rowFor (silentDb));
    p.closeSubPath();
    return p;
}

void WaveUIGL::paint (juce::Graphics& g)
{
    if (waitingForData || isGLInitialised())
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

void WaveUIGL::resized()
{
    const std::lock_guard<std::mutex> lock (glLock);
    // Without a parent of real size the last page size stays, so the GL code never divides by
    // zero.
    if (auto* page = getParentComponent(); page != nullptr && page->getWidth() > 0 && page->getHeight() > 0)
    {
        pageWidth = (float) page->getWidth();
        pageHeight = (float) page->getHeight();
    }
}

float WaveUIGL::clipYFor (float amplitude, float yBottom, float yTop)
{
    // Same formula as vertexShader_, so the two must change together. -30 dB between -0.5 and 0.5
    // gives -0.5 + 0.5 * 1 = 0.
    return yBottom + (amplitude / 60.0f + 1.0f) * (yTop - yBottom);
}

void WaveUIGL::copyForGL (Snapshot& into) const
{
    // Taking the waiting flag and page size along with the levels gives each frame one consistent
    // state.
    const std::lock_guard<std::mutex> lock (glLock);
    into.reduction = reduction;
    into.input = input;
    into.output = output;
    into.waiting = waitingForData;
    into.pageWidth = pageWidth;
    into.pageHeight = pageHeight;
}

void WaveUIGL::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    if (! GLDisplayDrawing::replaceProgram (context, program, vertexShader_, fragmentShader_))
        return;
    amplitudeAt = GLDisplayDrawing::attribute (*program, "amplitude");
    pointXAt = GLDisplayDrawing::attribute (*program, "pointX");
    sourceColourAt = GLDisplayDrawing::uniform (*program, "sourceColour");
    yRangeAt = GLDisplayDrawing::uniform (*program, "yRange");
    fragYRangeAt = GLDisplayDrawing::uniform (*program, "fragYRange");
}

void WaveUIGL::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    // A GL program has to be deleted while its context still exists, so this cannot wait for the
    // destructor.
    program.reset();
}

std::vector<float> WaveUIGL::pairsFor (const std::vector<float>& levels, const Snapshot& s, bool area) const
{
    // One point every two page pixels, the newest on the area's right edge.
    const float right = 2.0f * (float) waveArea_.getRight() / s.pageWidth - 1.0f;
    // Clip space is 2 units wide: on a page of 1248 the right edge 978 becomes about 0.567 and a
    // step of 2 pixels becomes 4 / 1248.
    const float step = 2.0f * (float) pointSpacing / s.pageWidth;
    const int n = (int) levels.size();
    std::vector<float> pairs;
    pairs.reserve ((size_t) n * (area ? 4 : 2));
    for (int i = 0; i < n; ++i)
    {
        const float x = right - step * (float) (n - 1 - i);
        // Each pair is a level, then its x. For an area a floor vertex follows at the same x, so
        // the triangle strip zigzags between curve and baseline.
        pairs.insert (pairs.end(), { levels[(size_t) i], x });
        if (area)
            pairs.insert (pairs.end(), { silentDb, x });
    }
    return pairs;
}

void WaveUIGL::renderOverBackground (float scale)
{
    if (program == nullptr)
        return;
    copyForGL (glCopy);
    if (glCopy.waiting)
        return;
    const auto& s = glCopy;
    const float top = (float) waveArea_.getY(), bottom = (float) waveArea_.getBottom();
    GLDisplayDrawing::beginDisplayDrawing();
    program->use();
    // Clip-space y points up: on a page 288 high the bottom, 235, becomes about -0.632 and the
    // top, 48, about 0.667.
    glUniform2f (yRangeAt, 1.0f - 2.0f * bottom / s.pageHeight, 1.0f - 2.0f * top / s.pageHeight);
    // The same two edges as rows counted up from the page's bottom, in scaled pixels: 52 and 239
    // at scale 1.
    glUniform2f (fragYRangeAt, (s.pageHeight - 1.0f - bottom) * scale, (s.pageHeight - 1.0f - top) * scale);
    auto draw = [this] (const std::vector<float>& pairs, juce::Colour c, GLenum mode, float width)
    {
        glUniform4f (sourceColourAt, c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
        glLineWidth (width);
        GLDisplayDrawing::drawPairs (amplitudeAt, pointXAt, pairs, mode);
    };
    const juce::Colour white (juce::Colours::white);
    draw (pairsFor (s.input, s, true), white.withAlpha (0.06f), GL_TRIANGLE_STRIP, 1.0f);
    draw (pairsFor (s.input, s, false), white.withAlpha (0.15f), GL_LINE_STRIP, 1.0f);
    draw (pairsFor (s.output, s, true), white.withAlpha (0.03f), GL_TRIANGLE_STRIP, 1.0f);
    draw (pairsFor (s.output, s, false), white.withAlpha (0.5f), GL_LINE_STRIP, 2.0f * scale);
    draw (pairsFor (s.reduction, s, false), juce::Colour::fromFloatRGBA (0.93333f, 0.0f, 0.22353f, 0.75f), GL_LINE_STRIP,
          2.0f * scale);
    glUseProgram (0);
}
