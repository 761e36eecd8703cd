#pragma once

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

/** Draws the EQ's spectra with the GL: magnitudes as they come from the FFT,
    turned into levels by the program with the FFT length of their own
    frame. GL thread only, apart from the statics and the CPU mirrors. */
class EQGLCore
{
public:
    static const juce::String vertexShader_, fragmentShader_;
    /** Both spectra are white: the input's veil and line first, the output's fainter veil
        and brighter line over them. The software display uses the same four. */
    static const juce::Colour preFillColour, preLineColour, postFillColour, postLineColour;

    /** What one frame of spectra needs to be drawn, copied for the GL thread. */
    struct Frame
    {
        std::vector<float> pre, post;     // magnitudes, evenly spaced in log frequency
        float fftLength = 0.0f;
        juce::Rectangle<float> area;      // the spectrum in page pixels
        juce::Point<float> pageSize;
        float topDb = 0.0f;               // the level at the area's top edge
    };

    /** Builds the program; a failure keeps the program held before. */
    void initGL (juce::OpenGLContext& context);
    void releaseGL() { program.reset(); }
    bool hasProgram() const { return program != nullptr; }
    void renderGL (juce::OpenGLContext& context, float scale, const Frame& frame);

    /** The program's vertex stage on the CPU: the clip-space y of a magnitude
        between the bottom (-90 dB) and the 0 dB row. */
    static float clipYFor (float amplitude, float fftLength, float yBottom, float yTop);
    /** A magnitude the program can take the logarithm of: at least the -90 dB
        floor of fftLength (zero, negative and NaN included). */
    static float drawableMagnitude (float magnitude, float fftLength);

private:
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint amplitudeAt = -1, frequencyAt = -1, sourceColourAt = -1, xRangeAt = -1, yRangeAt = -1,
          freqInLog10RangeAt = -1, fftLengthAt = -1, fragYRangeAt = -1;
};
