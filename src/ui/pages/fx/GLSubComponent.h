#pragma once

#include "ui/pages/fx/GLTexturePool.h"

#include <juce_gui_basics/juce_gui_basics.h>


/** A display drawn by the GL context of the page that holds it: its
    background texture first, then its own drawing (renderOverBackground).
    While the GL draws it, paint leaves its area to the GL. The GL calls run
    on the context's thread; everything else on the message thread. */
class GLSubComponent : public juce::Component, public GLTexturePool
{
public:
    GLSubComponent (juce::Image background, juce::OpenGLContext* context);

    /** GL thread: draws the display after all backgrounds are down. */
    virtual void renderOverBackground (float scale) = 0;
    using GLTexturePool::overlayTexture;
    /** Draws the background anchored at the drawing offset, (0, 0). */
    void overlayTexture (juce::Point<int> const& size, bool blend) override;
    /** GL thread: uploads the textures; a display also builds its program here. */
    virtual void newOpenGLContextCreated();
    /** GL thread: releases the textures; a display also frees its program here. */
    virtual void openGLContextClosing();

    void finishGLInitialization() { glInitialised = true; repaint(); }
    void resetGLInitialization() { glInitialised = false; repaint(); }
    bool isGLInitialised() const { return glInitialised; }

    /** Message thread, before any context is attached: the context that will draw
        this display and the background it lays first. */
    void attachToGL (juce::OpenGLContext& context, juce::Image background);

    void paint (juce::Graphics&) override;

private:
    juce::Point<int> drawingOffset;
    bool glInitialised = false;
};
