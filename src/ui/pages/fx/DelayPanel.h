#pragma once

#include "ui/pages/fx/GLSubComponent.h"

#include <mutex>
#include <vector>

/** The echo's level fans: for the left and the right echo, the last 101
    levels as a half-ring hanging from a centre near the page's top edge
    (angle is time, newest on the right; distance is level), filled between
    the level curve and an inner half-circle of 48 pixels. 0 dB reaches 175
    pixels; louder levels are capped at 1.2 times the span.

    Fed by the page's timer and painted on the message thread; while the
    effects page's GL context draws it, the GL thread copies the radii under
    a lock held only for that copy or an append. */
class DelayPanel : public GLSubComponent
{
public:
    static const juce::String vertexShader_, fragmentShader_;
    static constexpr int angleCount = 101;
    static constexpr float innerRadius = 48.0f, outerRadius = 175.0f;
    static const juce::Point<float> leftCentre, rightCentre;   // in this component, which covers the page

    DelayPanel();

    /** The radius a level in dB is drawn at. */
    static float radiusFor (float db);
    void appendFanLevel (float leftDb, float rightDb);
    /** Both fans back to the inner half-circle; nothing drawn until the next level. */
    void flattenFans();
    bool isWaiting() const { return waitingForData; }
    const std::vector<float>& getLeftRadii() const { return left; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOverBackground (float scale) override;

    /** The fan program's vertex stage on the CPU (clip space). */
    static juce::Point<float> clipPositionFor (float radius, float angleIndex, juce::Point<float> centre,
                                               float heightOverWidth);

private:
    juce::Path fanOf (const std::vector<float>& radii, juce::Point<float> centre) const;

    std::vector<float> left, right;
    bool waitingForData = true;
    juce::Point<float> pageSize { 1248.0f, 288.0f };
    mutable std::mutex glLock;   // the radii against the GL thread's copy

    // GL thread only
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    GLint radiusAt = -1, angleIndexAt = -1, centerPositionAt = -1, heightOverWidthAt = -1;
    std::vector<float> glLeft, glRight;
};
