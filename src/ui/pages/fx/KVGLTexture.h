#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** One image's pixels and its GL texture. The pixels are converted once, on
    the message thread, into 0xAARRGGBB words with the bottom row first, so
    that an upload as GL_BGRA on a little-endian machine shows the image
    upright through the overlay program; the texture is made on the GL
    thread from them and deleted only where its own context is current. */
class KVGLTexture
{
public:
    KVGLTexture() = default;
    ~KVGLTexture();
    KVGLTexture (const KVGLTexture&) = delete;
    KVGLTexture& operator= (const KVGLTexture&) = delete;

    /** Message thread: converts the image (RGB made opaque, ARGB as stored,
        single channel v into all four bytes). A format we cannot read gives a
        transparent picture of the image's size, never undefined pixels. An
        invalid image gives no pixels. */
    void init (const juce::Image& image);

    /** GL thread: uploads the pixels into the current context; nothing
        without pixels. */
    void loadTextureToGL();
    /** GL thread: deletes the texture when its context is the current one. */
    void release();

    juce::uint32 getTextureName() const { return textureName; }
    int getImageWidth() const { return imageWidth; }
    int getImageHeight() const { return imageHeight; }
    int getUploadedWidth() const { return uploadedWidth; }
    int getUploadedHeight() const { return uploadedHeight; }
    const std::vector<juce::uint32>& getPixels() const { return pixels; }

    /** Texture names made and not yet deleted, over every context. */
    static int liveTextureCount() { return liveTextures.load(); }

private:
    static std::atomic<int> liveTextures;

    juce::uint32 textureName = 0;
    int uploadedWidth = 0, uploadedHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    std::vector<juce::uint32> pixels;
    juce::OpenGLContext* owner = nullptr;
};
