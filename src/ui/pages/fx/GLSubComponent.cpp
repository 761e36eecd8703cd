/*
 * Joins a component to the texture pool: the context's creation uploads both pictures, its closing
 * releases them, and until the GL is marked as initialised, paint draws the chosen picture in
 * software.
 */
#include "ui/pages/fx/GLSubComponent.h"

GLSubComponent::GLSubComponent (juce::Image background, juce::OpenGLContext* c)
    : GLTexturePool (c, std::move (background))
{
}

void GLSubComponent::attachToGL (juce::OpenGLContext& c, juce::Image background)
{
    // Only prepares the picture; the upload waits for newOpenGLContextCreated.
    setContext (c);
    setBackgroundImage (std::move (background));
}

void GLSubComponent::overlayTexture (juce::Point<int> const& size, bool blend)
{
    GLTexturePool::overlayTexture (drawingOffset, size, blend);
}

void GLSubComponent::newOpenGLContextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
}

void GLSubComponent::openGLContextClosing() { releaseTextures(); }

void GLSubComponent::paint (juce::Graphics& g)
{
    if (glInitialised)
        return;
    if (const auto& image = imageShown(); image.isValid())
        g.drawImageAt (image, 0, 0);
}
