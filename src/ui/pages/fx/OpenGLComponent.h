#pragma once

#include "ui/pages/fx/GLSubComponent.h"

#include <atomic>
#include <vector>

/** A component whose displays are drawn by an OpenGL context it owns: every
    frame its own background, each registered display's background and then
    each display's drawing; the ordinary child widgets are composited above.
    While GL is off nothing is attached and everything paints in software. */
class OpenGLComponent : public juce::Component, public juce::OpenGLRenderer, public GLTexturePool
{
public:
    explicit OpenGLComponent (juce::Image background);
    ~OpenGLComponent() override;

    /** Message thread, before GL is first enabled. The list does not own them. */
    void addSubComponent (GLSubComponent* sub);

    /** Whether this display can make its GL context (see GLAvailability); when
        not, enabling GL leaves everything painted in software. */
    bool canUseOpenGL() const;
    virtual void enableOpenGL();
    virtual void disableOpenGL();
    bool isOpenGLEnabled() const { return glEnabled; }
    /** Attached to this component (the native context follows once it shows). */
    bool isContextAttached() const { return openGLContext.getTargetComponent() != nullptr; }
    juce::OpenGLContext& getOpenGLContext() { return openGLContext; }

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOpenGL() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The rendering scale last seen (0 before the first frame). */
    double getRenderingScale() const { return renderingScale.load(); }
    juce::Point<int> getGLSize() const { return { glWidth.load(), glHeight.load() }; }

protected:
    /** GL thread: reads the viewport and keeps the scale and GL size when the ratio changed. */
    void updateScale();
    const std::vector<GLSubComponent*>& getSubComponents() const { return subComponents; }

private:
    bool glEnabled = false;
    std::atomic<double> renderingScale { 0.0 };
    std::atomic<int> glWidth { 0 }, glHeight { 0 };
    std::atomic<int> componentWidth { 0 }, componentHeight { 0 };   // read on the GL thread
    juce::OpenGLPixelFormat pixelFormat;
    juce::OpenGLContext openGLContext;
    std::vector<GLSubComponent*> subComponents;
};
