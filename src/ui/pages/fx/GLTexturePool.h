#pragma once

#include "ui/pages/fx/KVGLTexture.h"

#include <array>
#include <cstdint>

/** A background picture (and an optional alternative) kept as textures, and
    the one overlay program that copies a texture onto the GL surface. The
    pictures are converted when given, on the message thread; uploads and
    drawing run on the GL thread. */
class GLTexturePool
{
public:
    /** context may be null until the owner knows it (see setContext). */
    GLTexturePool (juce::OpenGLContext* context, juce::Image background);
    virtual ~GLTexturePool() = default;

    virtual void loadTextureToGL();
    virtual void loadExTextureToGL();
    /** Draws the chosen texture at position into a surface of size device pixels. */
    virtual void overlayTexture (juce::Point<int> const& position, juce::Point<int> const& size, bool blend);
    virtual void overlayTexture (juce::Point<int> const& size, bool blend);
    virtual void setExImage (juce::Image image);
    virtual void useExImage (bool useExtra);

    /** Draws the texture bound to GL_TEXTURE_2D through the overlay program;
        false when nothing was drawn. A surface smaller than one pixel touches
        no GL state at all. */
    static bool copyTexture (juce::OpenGLContext& context, juce::Rectangle<int> target, juce::Rectangle<int> anchor,
                             int contextWidth, int contextHeight, bool blend, float dpiScale);

    /** The overlay's four corners (x, y pairs) in the order left-bottom,
        right-bottom, left-top, right-top. */
    static std::array<std::int16_t, 8> overlayVertices (juce::Rectangle<int> target);
    /** The scale that makes a picture of imageWidth fill a surface of surfaceWidth. */
    static float dpiScaleFor (int surfaceWidth, int imageWidth);
    /** Where the overlay program puts a surface point, and the texture point it
        samples there (the two stages worked on the CPU). */
    static juce::Point<float> clipPositionFor (juce::Point<float> position, juce::Point<float> screenSize);
    static juce::Point<float> texturePositionFor (juce::Point<float> position, juce::Rectangle<float> textureBounds,
                                                  float dpiScale);

    const KVGLTexture& getTexture() const { return texture; }
    const KVGLTexture& getExTexture() const { return exTexture; }
    const juce::Image& getBackgroundImage() const { return backgroundImage; }

protected:
    void setContext (juce::OpenGLContext& c) { context = &c; }
    void setBackgroundImage (juce::Image image);
    /** GL thread: deletes both textures where their context is current. */
    void releaseTextures();
    /** The image paint shows in software: the extra one when chosen, else the background. */
    const juce::Image& imageShown() const { return useExtra ? exImage : backgroundImage; }

    juce::OpenGLContext* context;

private:
    juce::Image backgroundImage, exImage;
    bool useExtra = false;
    juce::Image textureImage, exTextureImage;
    KVGLTexture texture, exTexture;
};
