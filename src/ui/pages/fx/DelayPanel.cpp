/*
 * Shows the recent levels of two channels as half-circle fans hanging below two fixed centres, the
 * newest level at the right end. appendFanLevel and flattenFans change the radii under glLock, and
 * renderOverBackground copies them under the same lock before drawing. While no GL context is
 * initialised, paint draws the same shapes as paths. Geometry and colour therefore exist twice, in
 * the shaders and in fanOf and paint, and have to be changed together.
 */
#include "ui/pages/fx/DelayPanel.h"

#include "ui/pages/fx/GLDisplayDrawing.h"

#include <algorithm>
#include <cmath>

const juce::Point<float> DelayPanel::leftCentre { 327.0f, 26.0f };
const juce::Point<float> DelayPanel::rightCentre { 893.0f, 26.0f };

using namespace juce::gl;

// One angle step is pi / 100 here but pi / (angleCount - 1) in fanOf; the two agree only with 101
// angles. Clip space has y upwards, so subtracting the sine puts the fan below its centre.
const juce::String DelayPanel::vertexShader_ = R"(
#define M_PI 3.14159265358
#define ANGLE (M_PI / 100.0)
attribute float radius;
attribute float angleIndex;
uniform vec2 centerPosition;
uniform float heightOverWidth;
void main()
{
    float theta = angleIndex * ANGLE;
    gl_Position = vec4 (centerPosition.x - radius * cos (theta) * heightOverWidth,
                        centerPosition.y - radius * sin (theta), 0.0, 1.0);
}
)";

// 0.6902 and 0.9255 are 176 and 236 out of 255, the 0xb0 and 0xec of the colour in paint.
const juce::String DelayPanel::fragmentShader_ = R"(
void main()
{
    gl_FragColor = vec4 (0.0, 0.6902, 0.9255, 0.18);
}
)";

DelayPanel::DelayPanel() : GLSubComponent ({}, nullptr), left ((size_t) angleCount, innerRadius), right ((size_t) angleCount, innerRadius)
{
    setInterceptsMouseClicks (false, false);
}

float DelayPanel::radiusFor (float db)
{
    if (! (db >= -80.0f))   // also a NaN
        return innerRadius;
    // The radius follows linear gain: -20 dB reaches a tenth of the way from the inner to the
    // outer radius, 0 dB the outer one. The cap of 1.2 takes hold at about +1.6 dB.
    return innerRadius + juce::jmin (std::pow (10.0f, db / 20.0f), 1.2f) * (outerRadius - innerRadius);
}

void DelayPanel::appendFanLevel (float leftDb, float rightDb)
{
    const std::lock_guard<std::mutex> lock (glLock);
    waitingForData = false;
    for (auto* radii : { &left, &right })
        std::rotate (radii->begin(), radii->begin() + 1, radii->end());
    left.back() = radiusFor (leftDb);
    right.back() = radiusFor (rightDb);
    repaint();
}

void DelayPanel::flattenFans()
{
    const std::lock_guard<std::mutex> lock (glLock);
    std::fill (left.begin(), left.end(), innerRadius);
    std::fill (right.begin(), right.end(), innerRadius);
    // Stops both drawing paths until the next appendFanLevel, so flattened fans are not drawn at
    // all.
    waitingForData = true;
    repaint();
}

juce::Path DelayPanel::fanOf (const std::vector<float>& radii, juce::Point<float> c) const
{
    // Angle index 0 at the left end of the base line, 50 straight below the centre, 100 at the right end.
    auto at = [c] (float r, int i)
    {
        const float theta = (float) i * juce::MathConstants<float>::pi / (float) (angleCount - 1);
        return juce::Point<float> (c.x - r * std::cos (theta), c.y + r * std::sin (theta));
    };
    juce::Path p;
    p.startNewSubPath (at (radii[0], 0));
    for (int i = 1; i < angleCount; ++i)
        p.lineTo (at (radii[(size_t) i], i));
    // Back along the inner arc from right to left, which makes the outline a closed band between
    // the two radii.
    for (int i = angleCount - 1; i >= 0; --i)
        p.lineTo (at (innerRadius, i));
    p.closeSubPath();
    return p;
}

void DelayPanel::paint (juce::Graphics& g)
{
    // Once GL is initialised renderOverBackground draws the fans; painting them here as well would
    // double the translucent colour.
    if (waitingForData || isGLInitialised())
        return;
    // The GL program's colour and strength: the tap rings show through alike on both paths.
    g.setColour (juce::Colour (0xff00b0ec).withAlpha (0.18f));
    g.fillPath (fanOf (left, leftCentre));
    g.fillPath (fanOf (right, rightCentre));
}

void DelayPanel::resized()
{
    const std::lock_guard<std::mutex> lock (glLock);
    // An empty size keeps the previous one, because renderOverBackground divides by both width and
    // height.
    if (getWidth() > 0 && getHeight() > 0)
        pageSize = { (float) getWidth(), (float) getHeight() };
}

juce::Point<float> DelayPanel::clipPositionFor (float radius, float angleIndex, juce::Point<float> centre,
                                                float heightOverWidth)
{
    // The vertex shader's formula in C++, with the same value of pi; a change to one has to be
    // made in the other.
    const double theta = (double) angleIndex * 3.14159265358 / 100.0;
    return { centre.x - radius * (float) std::cos (theta) * heightOverWidth, centre.y - radius * (float) std::sin (theta) };
}

void DelayPanel::newOpenGLContextCreated()
{
    GLSubComponent::newOpenGLContextCreated();
    if (! GLDisplayDrawing::replaceProgram (context, program, vertexShader_, fragmentShader_))
        return;
    // Locations belong to one linked program, so they are looked up again for each new context.
    radiusAt = GLDisplayDrawing::attribute (*program, "radius");
    angleIndexAt = GLDisplayDrawing::attribute (*program, "angleIndex");
    centerPositionAt = GLDisplayDrawing::uniform (*program, "centerPosition");
    heightOverWidthAt = GLDisplayDrawing::uniform (*program, "heightOverWidth");
}

void DelayPanel::openGLContextClosing()
{
    GLSubComponent::openGLContextClosing();
    // The GL program has to be released while its context still exists; from here on
    // renderOverBackground returns early.
    program.reset();
}

void DelayPanel::renderOverBackground (float)
{
    if (program == nullptr)
        return;
    juce::Point<float> size;
    {
        const std::lock_guard<std::mutex> lock (glLock);
        if (waitingForData)
            return;
        // Copies are taken so that the lock is not held during the GL calls and appendFanLevel
        // does not wait for drawing.
        glLeft = left;
        glRight = right;
        size = pageSize;
    }
    // Radii in page pixels become clip units of the height; x is narrowed so the fans stay round.
    const float toClip = 2.0f / size.y;
    auto fanPairs = [toClip] (const std::vector<float>& radii)
    {
        std::vector<float> pairs;
        pairs.reserve (radii.size() * 4);
        for (size_t i = 0; i < radii.size(); ++i)
            pairs.insert (pairs.end(), { radii[i] * toClip, (float) i, innerRadius * toClip, (float) i });
        return pairs;
    };
    // Page pixels to clip units with y flipped: on a 1000 x 400 page (327, 26) becomes about
    // (-0.35, 0.87).
    auto clipOf = [size] (juce::Point<float> p) { return juce::Point<float> (2.0f * p.x / size.x - 1.0f, 1.0f - 2.0f * p.y / size.y); };
    GLDisplayDrawing::beginDisplayDrawing();
    program->use();
    glUniform1f (heightOverWidthAt, size.y / size.x);
    for (const auto& [radii, centre] : { std::make_pair (&glLeft, leftCentre), std::make_pair (&glRight, rightCentre) })
    {
        const auto c = clipOf (centre);
        glUniform2f (centerPositionAt, c.x, c.y);
        GLDisplayDrawing::drawPairs (radiusAt, angleIndexAt, fanPairs (*radii), GL_TRIANGLE_STRIP);
    }
    glUseProgram (0);
}
