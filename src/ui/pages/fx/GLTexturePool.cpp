/*
 * Turns pictures into textures and copies the chosen one onto a GL surface. A picture is copied
 * and prepared when given, loadTextureToGL or loadExTextureToGL uploads it on the GL thread, and
 * overlayTexture then binds it and calls copyTexture. That function draws through one shader
 * program per context, built on first use and held by the context. The vertex shader's arithmetic
 * is repeated in clipPositionFor and texturePositionFor, so a change to one needs the same change
 * in the other.
 */
#include "ui/pages/fx/GLTexturePool.h"

using namespace juce::gl;

namespace
{
const char* const overlayShaderName = "kvGLComponentOverlayShader";

// Positions come in surface pixels with y downwards and are mapped to clip space, where y points
// up. The texture point is measured from the anchor's corner, divided by the anchor's size and the
// scale, and then flipped vertically by the offset and factor.
const char* const overlayVertexShader = R"(
attribute vec2 position;
uniform vec2 screenSize;
uniform float textureBounds[4];
uniform vec2 vOffsetAndScale;
uniform float dpiScale;
varying vec2 texturePos;
void main()
{
    vec2 scaled = position / (0.5 * screenSize);
    gl_Position = vec4 (scaled.x - 1.0, 1.0 - scaled.y, 0, 1.0);
    texturePos = (position - vec2 (textureBounds[0], textureBounds[1])) / vec2 (textureBounds[2], textureBounds[3]);
    texturePos = texturePos / vec2 (dpiScale, dpiScale);
    texturePos = vec2 (texturePos.x, vOffsetAndScale.x + vOffsetAndScale.y * texturePos.y);
}
)";

const char* const overlayFragmentShader = R"(
uniform sampler2D imageTexture;
varying vec2 texturePos;
void main()
{
    gl_FragColor = texture2D (imageTexture, texturePos);
}
)";

/** The overlay program of one context, kept among the context's associated objects. */
struct OverlayShaderProgram : public juce::ReferenceCountedObject
{
    // Needs the context to be current. After a failure the locations stay at -1, and ok tells
    // copyTexture not to draw.
    explicit OverlayShaderProgram (juce::OpenGLContext& context) : program (context)
    {
        ok = program.addVertexShader (juce::OpenGLHelpers::translateVertexShaderToV3 (overlayVertexShader))
             && program.addFragmentShader (juce::OpenGLHelpers::translateFragmentShaderToV3 (overlayFragmentShader))
             && program.link();
        if (! ok)
            return;
        position = glGetAttribLocation (program.getProgramID(), "position");
        screenSize = glGetUniformLocation (program.getProgramID(), "screenSize");
        imageTexture = glGetUniformLocation (program.getProgramID(), "imageTexture");
        textureBounds = glGetUniformLocation (program.getProgramID(), "textureBounds");
        dpiScale = glGetUniformLocation (program.getProgramID(), "dpiScale");
        vOffsetAndScale = glGetUniformLocation (program.getProgramID(), "vOffsetAndScale");
    }

    juce::OpenGLShaderProgram program;
    bool ok = false;
    GLint position = -1, screenSize = -1, imageTexture = -1, textureBounds = -1, dpiScale = -1, vOffsetAndScale = -1;
};
} // namespace

GLTexturePool::GLTexturePool (juce::OpenGLContext* c, juce::Image background) : context (c)
{
    setBackgroundImage (std::move (background));
}

void GLTexturePool::setBackgroundImage (juce::Image image)
{
    backgroundImage = std::move (image);
    // The texture gets its own pixels, so preparing it cannot alter the picture that imageShown
    // gives to software painting.
    textureImage = backgroundImage.isValid() ? backgroundImage.createCopy() : juce::Image();
    texture.init (textureImage);
}

void GLTexturePool::loadTextureToGL()
{
    if (textureImage.isValid())
        texture.loadTextureToGL();
}

void GLTexturePool::loadExTextureToGL()
{
    if (exTextureImage.isValid())
        exTexture.loadTextureToGL();
}

void GLTexturePool::setExImage (juce::Image image)
{
    exImage = std::move (image);
    exTextureImage = exImage.isValid() ? exImage.createCopy() : juce::Image();
    exTexture.init (exTextureImage);
}

void GLTexturePool::useExImage (bool useExtraImage) { useExtra = useExtraImage; }

void GLTexturePool::releaseTextures()
{
    texture.release();
    exTexture.release();
}

void GLTexturePool::overlayTexture (juce::Point<int> const& size, bool blend) { overlayTexture ({}, size, blend); }

void GLTexturePool::overlayTexture (juce::Point<int> const& position, juce::Point<int> const& size, bool blend)
{
    const auto& chosen = useExtra ? exTexture : texture;
    // Texture name 0 means that nothing has been uploaded.
    if (chosen.getTextureName() == 0 || context == nullptr)
        return;
    glBindTexture (GL_TEXTURE_2D, chosen.getTextureName());
    // The anchor has the uploaded size, while the scale uses the picture's own width. For a
    // 400-pixel picture in a 512-pixel texture on an 800-pixel surface the scale is 2, and the
    // right edge samples 800 / 512 / 2 = 0.78, which is the picture's edge at 400 / 512.
    copyTexture (*context, { position.x, position.y, size.x, size.y },
                 { position.x, position.y, chosen.getUploadedWidth(), chosen.getUploadedHeight() }, size.x, size.y, blend,
                 dpiScaleFor (size.x, chosen.getImageWidth()));
}

float GLTexturePool::dpiScaleFor (int surfaceWidth, int imageWidth)
{
    return imageWidth > 0 ? (float) surfaceWidth / (float) imageWidth : 1.0f;
}

// The order suits a triangle strip, and the type matches GL_SHORT, so coordinates must not exceed
// 32767. A target at (0, 0) of 100 by 50 gives 0, 50, 100, 50, 0, 0, 100, 0.
std::array<std::int16_t, 8> GLTexturePool::overlayVertices (juce::Rectangle<int> target)
{
    const auto l = (std::int16_t) target.getX(), t = (std::int16_t) target.getY();
    const auto r = (std::int16_t) target.getRight(), b = (std::int16_t) target.getBottom();
    return { l, b, r, b, l, t, r, t };
}

// On an 800 by 200 screen, (0, 0) goes to (-1, 1), the top left, and (400, 100) to the centre, (0,
// 0).
juce::Point<float> GLTexturePool::clipPositionFor (juce::Point<float> position, juce::Point<float> screenSize)
{
    const juce::Point<float> scaled (position.x / (0.5f * screenSize.x), position.y / (0.5f * screenSize.y));
    return { scaled.x - 1.0f, 1.0f - scaled.y };
}

juce::Point<float> GLTexturePool::texturePositionFor (juce::Point<float> position, juce::Rectangle<float> bounds,
                                                      float dpiScale)
{
    const float x = (position.x - bounds.getX()) / bounds.getWidth() / dpiScale;
    const float y = (position.y - bounds.getY()) / bounds.getHeight() / dpiScale;
    return { x, 1.0f - y };
}

bool GLTexturePool::copyTexture (juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                                 int contextWidth, int contextHeight, bool blend, float dpiScale)
{
    if (contextWidth < 1 || contextHeight < 1)
        return false;
    if (blend)
    {
        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
    {
        glDisable (GL_BLEND);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (! context.isAttached() || ! context.areShadersAvailable())
        return false;

    // A program that failed to build is stored too, so later draws find it and give up without
    // compiling again.
    auto* shader = dynamic_cast<OverlayShaderProgram*> (context.getAssociatedObject (overlayShaderName));
    if (shader == nullptr)
    {
        shader = new OverlayShaderProgram (context);
        context.setAssociatedObject (overlayShaderName, shader);
    }
    if (! shader->ok)
        return false;

    shader->program.use();
    const GLfloat bounds[4] = { (GLfloat) anchor.getX(), (GLfloat) anchor.getY(), (GLfloat) anchor.getWidth(),
                                (GLfloat) anchor.getHeight() };
    glUniform1fv (shader->textureBounds, 4, bounds);
    // The sampler reads unit 0, so the caller's texture must be bound there.
    glUniform1i (shader->imageTexture, 0);
    glUniform1f (shader->dpiScale, dpiScale);
    glUniform2f (shader->screenSize, (GLfloat) contextWidth, (GLfloat) contextHeight);
    // Makes the shader compute 1 - y, as texturePositionFor does.
    glUniform2f (shader->vOffsetAndScale, 1.0f, -1.0f);

    const auto vertices = overlayVertices (target);
    GLuint buffer = 0;
    glGenBuffers (1, &buffer);
    glBindBuffer (GL_ARRAY_BUFFER, buffer);
    glBufferData (GL_ARRAY_BUFFER, sizeof (vertices), vertices.data(), GL_STATIC_DRAW);
    // Two 16-bit values make a vertex, hence the stride of 4 bytes; GL_FALSE keeps them as pixel
    // numbers instead of scaling them to -1..1.
    glVertexAttribPointer ((GLuint) shader->position, 2, GL_SHORT, GL_FALSE, 4, nullptr);
    glEnableVertexAttribArray ((GLuint) shader->position);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glUseProgram (0);
    glDisableVertexAttribArray ((GLuint) shader->position);
    glDeleteBuffers (1, &buffer);
    return true;
}
