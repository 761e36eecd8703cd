/*
 * Draws the input and output spectra as four translucent layers with one shader program. The CPU
 * sends pairs of log frequency and raw magnitude, and the vertex shader turns them into decibels
 * and clip-space positions. initGL() has to succeed once before renderGL() draws anything, and
 * both need the context current. Magnitudes pass through drawableMagnitude() first, because the
 * shader takes their logarithm unchecked.
 */
#include "ui/pages/fx/EQGLCore.h"

#include "fx/EQParamsRange.h"
#include "ui/pages/fx/GLDisplayDrawing.h"

#include <cmath>

using namespace juce::gl;

// yRange.x is the clip-space y of -90 dB and yRange.y that of 0 dB, which a magnitude equal to
// fftLength reaches. clipYFor() repeats this formula, so the two must change together.
const juce::String EQGLCore::vertexShader_ = R"(
attribute float frequency;
attribute float amplitude;
uniform float fftLength;
uniform vec2 xRange;
uniform vec2 yRange;
uniform vec2 freqInLog10Range;
uniform vec4 sourceColour;
varying vec4 destinationColour;
void main()
{
    destinationColour = sourceColour;
    float yL = yRange.y - yRange.x;
    float ydB = log2 (amplitude / fftLength) / log2 (10.0) * 20.0;
    float y = yRange.x + ((ydB + 90.0) / 90.0) * yL;
    float xL = xRange.y - xRange.x;
    float freqL = freqInLog10Range.y - freqInLog10Range.x;
    float x = xRange.x + xL * (frequency - freqInLog10Range.x) / freqL;
    gl_Position = vec4 (x, y, 0.0, 1.0);
}
)";

const juce::String EQGLCore::fragmentShader_ = GLDisplayDrawing::levelFragmentShader;

const juce::Colour EQGLCore::preFillColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.06f);
const juce::Colour EQGLCore::preLineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.15f);
const juce::Colour EQGLCore::postFillColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.03f);
const juce::Colour EQGLCore::postLineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.5f);

namespace
{
constexpr float floorDb = -90.0f;
} // namespace

float EQGLCore::drawableMagnitude (float magnitude, float fftLength)
{
    // -90 dB is a factor of about 0.0000316, so a length of 4096 gives a floor of about 0.13. A
    // positive length therefore yields a positive result, whose logarithm is finite.
    const float floor = fftLength * std::pow (10.0f, floorDb / 20.0f);
    return magnitude > floor ? magnitude : floor;   // a NaN fails the test too
}

float EQGLCore::clipYFor (float amplitude, float fftLength, float yBottom, float yTop)
{
    // An amplitude of a tenth of fftLength is -20 dB, 70 / 90 of the way up: between -1 and 1 that
    // is y = 0.56.
    const float ydB = std::log2 (amplitude / fftLength) / std::log2 (10.0f) * 20.0f;
    return yBottom + ((ydB + 90.0f) / 90.0f) * (yTop - yBottom);
}

void EQGLCore::initGL (juce::OpenGLContext& context)
{
    if (! GLDisplayDrawing::replaceProgram (&context, program, vertexShader_, fragmentShader_))
        return;
    // Locations belong to one linked program, so they are looked up again after each successful
    // build.
    amplitudeAt = GLDisplayDrawing::attribute (*program, "amplitude");
    frequencyAt = GLDisplayDrawing::attribute (*program, "frequency");
    for (auto [location, name] : { std::pair<GLint*, const char*> { &sourceColourAt, "sourceColour" }, { &xRangeAt, "xRange" },
                                   { &yRangeAt, "yRange" }, { &freqInLog10RangeAt, "freqInLog10Range" },
                                   { &fftLengthAt, "fftLength" }, { &fragYRangeAt, "fragYRange" } })
        *location = GLDisplayDrawing::uniform (*program, name);
}

void EQGLCore::renderGL (juce::OpenGLContext&, float scale, const Frame& f)
{
    if (program == nullptr || f.fftLength <= 0.0f || f.pageSize.x <= 0.0f || f.pageSize.y <= 0.0f)
        return;
    const float lo = EQParamsRange::minFreqInLog10, hi = EQParamsRange::maxFreqInLog10;
    const float bottom = f.area.getBottom();
    // The 0 dB row lies topDb below the area's top, on the same scale as the software display.
    const float zeroRow = f.area.getY() + f.area.getHeight() * f.topDb / (f.topDb - floorDb);
    // Page pixels count down from the top and clip space counts up, hence the opposite signs: y =
    // 0 becomes 1 and the page's height becomes -1.
    auto clipX = [&f] (float x) { return 2.0f * x / f.pageSize.x - 1.0f; };
    auto clipY = [&f] (float y) { return 1.0f - 2.0f * y / f.pageSize.y; };

    GLDisplayDrawing::beginDisplayDrawing();
    // Must precede the uniforms, which are set on the program in use.
    program->use();
    glUniform2f (xRangeAt, clipX (f.area.getX()), clipX (f.area.getRight()));
    // The upper end is the 0 dB row, not the area's top. With topDb at 18 that row lies 18 / 108,
    // a sixth of the height, below the top, and louder levels extend above it.
    glUniform2f (yRangeAt, clipY (bottom), clipY (zeroRow));
    glUniform2f (freqInLog10RangeAt, lo, hi);
    glUniform1f (fftLengthAt, f.fftLength);
    // These limits count upwards from the page's bottom in scaled pixels. For a page 288 high, a
    // bottom at 245 and a scale of 2, the lower one is 84.
    glUniform2f (fragYRangeAt, (f.pageSize.y - 1.0f - bottom) * scale, (f.pageSize.y - 1.0f - f.area.getY()) * scale);

    auto pairsOf = [&f, lo, hi] (const std::vector<float>& magnitudes, bool filled)
    {
        std::vector<float> pairs;
        const size_t n = magnitudes.size();
        // A single magnitude makes no line and would divide by zero below.
        if (n < 2)
            return pairs;
        const float floor = drawableMagnitude (0.0f, f.fftLength);
        for (size_t i = 0; i < n; ++i)
        {
            const float frequency = lo + (hi - lo) * (float) i / (float) (n - 1);
            // Frequency comes first in a pair. When filled, a floor vertex at the same frequency
            // follows, so the strip zigzags between curve and floor: 3 magnitudes give 6 vertices
            // and 4 triangles.
            pairs.insert (pairs.end(), { frequency, drawableMagnitude (magnitudes[i], f.fftLength) });
            if (filled)
                pairs.insert (pairs.end(), { frequency, floor });
        }
        return pairs;
    };
    auto draw = [this] (const std::vector<float>& pairs, juce::Colour c, GLenum mode)
    {
        glUniform4f (sourceColourAt, c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
        GLDisplayDrawing::drawPairs (frequencyAt, amplitudeAt, pairs, mode);
    };
    glLineWidth (scale);
    // The layers are translucent and later ones lie on top, so this order shapes the picture;
    // EQSpectrum::paint() follows it too.
    draw (pairsOf (f.pre, true), preFillColour, GL_TRIANGLE_STRIP);
    draw (pairsOf (f.pre, false), preLineColour, GL_LINE_STRIP);
    draw (pairsOf (f.post, true), postFillColour, GL_TRIANGLE_STRIP);
    draw (pairsOf (f.post, false), postLineColour, GL_LINE_STRIP);
    glUseProgram (0);
}
