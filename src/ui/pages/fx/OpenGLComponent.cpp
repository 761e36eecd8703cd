/*
 * Runs one OpenGL context for a whole component: enabling readies the displays and attaches the
 * context, after which the renderer callbacks load textures, draw each frame and release the
 * textures when the context closes. Layout hands its size to rendering through atomics, written in
 * resized() and read by updateScale() as a frame begins. The glEnabled flag decides whether
 * paint() or the context supplies the background, so switching either way ends in a repaint.
 */
#include "ui/pages/fx/OpenGLComponent.h"
#include "ui/pages/fx/GLAvailability.h"

using namespace juce::gl;

OpenGLComponent::OpenGLComponent (juce::Image background) : GLTexturePool (nullptr, std::move (background))
{
    setContext (openGLContext);
    openGLContext.setRenderer (this);
    openGLContext.setContinuousRepainting (true);
    pixelFormat = juce::OpenGLPixelFormat (8, 8, 0, 0);
    pixelFormat.multisamplingLevel = 4;
    pixelFormat.accumulationBufferRedBits = pixelFormat.accumulationBufferGreenBits = 0;
    pixelFormat.accumulationBufferBlueBits = pixelFormat.accumulationBufferAlphaBits = 0;
    openGLContext.setPixelFormat (pixelFormat);
    openGLContext.setMultisamplingEnabled (true);
    openGLContext.setComponentPaintingEnabled (true);
}

OpenGLComponent::~OpenGLComponent()
{
    subComponents.clear();
    openGLContext.detach();
}

void OpenGLComponent::addSubComponent (GLSubComponent* sub)
{
    if (sub != nullptr)
        subComponents.push_back (sub);
}

bool OpenGLComponent::canUseOpenGL() const
{
    return GLAvailability::canCreateContext (pixelFormat);
}

void OpenGLComponent::enableOpenGL()
{
    if (! canUseOpenGL())
        return;
    glEnabled = true;
    // Comes before attaching, since from then on the render thread may call into the displays.
    for (auto* sub : subComponents)
        sub->finishGLInitialization();
    if (! isContextAttached())
        openGLContext.attachTo (*this);
    repaint();
}

void OpenGLComponent::disableOpenGL()
{
    if (isContextAttached())
        openGLContext.detach();
    // Follows the detach, which runs openGLContextClosing() for a live context, so the displays
    // hear of the closing before they are reset.
    glEnabled = false;
    for (auto* sub : subComponents)
        sub->resetGLInitialization();
    repaint();
}

void OpenGLComponent::newOpenGLContextCreated()
{
    loadTextureToGL();
    loadExTextureToGL();
    for (auto* sub : subComponents)
        sub->newOpenGLContextCreated();
}

void OpenGLComponent::openGLContextClosing()
{
    releaseTextures();
    for (auto* sub : subComponents)
        sub->openGLContextClosing();
}

void OpenGLComponent::updateScale()
{
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int width = componentWidth.load(), height = componentHeight.load();
    // The width is zero until the first layout, and dividing by it would give no usable scale.
    if (width <= 0)
        return;
    // A viewport 1200 wide over an 800 by 400 component gives 1.5, so a GL size of 1200 by 600.
    const double scale = (double) viewport[2] / (double) width;
    if (! (scale == renderingScale.load()))   // an unordered comparison counts as a change
    {
        renderingScale = scale;
        glWidth = (int) ((double) width * scale);
        glHeight = (int) ((double) height * scale);
    }
}

void OpenGLComponent::renderOpenGL()
{
    updateScale();
    const juce::Point<int> size = getGLSize();
    GLTexturePool::overlayTexture (size, false);
    for (auto* sub : subComponents)
        sub->overlayTexture (size, true);
    glViewport (0, 0, size.x, size.y);
    for (auto* sub : subComponents)
        sub->renderOverBackground ((float) getRenderingScale());
}

void OpenGLComponent::paint (juce::Graphics& g)
{
    // Anything painted here would be composited over the frame the context has drawn and hide its
    // background.
    if (glEnabled)
        return;
    if (const auto& image = imageShown(); image.isValid())
        g.drawImageAt (image, 0, 0);
}

void OpenGLComponent::resized()
{
    componentWidth = getWidth();
    componentHeight = getHeight();
}
