#pragma once

#include "ui/pages/fx/GLSubComponent.h"

#include <mutex>
#include <vector>

/** The compressor's scrolling level history: input and output level as
    translucent areas with outlines, gain reduction as a red line, over the
    last 331 timer ticks (2 pixels apart, newest on the right). 0 dB lies on
    the top edge, -60 dB on the bottom; lower levels are cut there.

    Fed by the page's timer on the message thread and painted there; while
    the effects page's GL context draws it, the GL thread takes a copy of
    the histories under a lock held only for that copy or an append. */
class WaveUIGL : public GLSubComponent
{
public:
    static const juce::Rectangle<int> waveArea_;   // in page coordinates
    static const juce::String vertexShader_, fragmentShader_;
    static constexpr int pointSpacing = 2;
    static constexpr float floorDb = -60.0f;
    static constexpr float silentDb = -61.0f;      // below the floor: draws nothing

    WaveUIGL();

    int getPointCount() const { return (int) reduction.size(); }
    /** Scrolls each history one point left and puts the new values on the right. */
    void append (float gainReductionDb, float inputDb, float outputDb);
    /** Back to no reduction and silence; nothing is drawn until the next append. */
    void clearHistory();
    bool isWaiting() const { return waitingForData; }

    /** The row of a level and the column of history point i (0 oldest), in this component. */
    float rowFor (float db) const;
    float columnFor (int i) const;

    const std::vector<float>& getInput() const { return input; }
    const std::vector<float>& getReduction() const { return reduction; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOverBackground (float scale) override;

    /** The level-history program's vertex stage on the CPU: the clip-space y of
        a level between the display's bottom (yBottom) and top (yTop). */
    static float clipYFor (float amplitude, float yBottom, float yTop);

private:
    juce::Path areaOf (const std::vector<float>& levels) const;
    juce::Path lineOf (const std::vector<float>& levels) const;

    struct Snapshot
    {
        std::vector<float> reduction, input, output;
        bool waiting = true;
        float pageWidth = 1248.0f, pageHeight = 288.0f;
    };
    void copyForGL (Snapshot& into) const;
    std::vector<float> pairsFor (const std::vector<float>& levels, const Snapshot& s, bool area) const;

    std::vector<float> reduction, input, output;
    bool waitingForData = true;
    float pageWidth = 1248.0f, pageHeight = 288.0f;
    mutable std::mutex glLock;   // the histories against the GL thread's copy

    // GL thread only
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint amplitudeAt = -1, pointXAt = -1, sourceColourAt = -1, yRangeAt = -1, fragYRangeAt = -1;
    Snapshot glCopy;
};
