/*
 * Converts an image into a bottom-up array of 32-bit words and keeps one GL texture filled from
 * it. init touches only the pixel array, so a new image appears in GL after the next
 * loadTextureToGL. That call also records the current context, which release checks before it
 * deletes anything.
 */
#include "ui/pages/fx/KVGLTexture.h"

using namespace juce::gl;

std::atomic<int> KVGLTexture::liveTextures { 0 };

KVGLTexture::~KVGLTexture() { release(); }

namespace
{
juce::uint32 wordAt (const juce::Image::BitmapData& bitmap, int x, int y)
{
    const auto* p = bitmap.getPixelPointer (x, y);
    switch (bitmap.pixelFormat)
    {
        case juce::Image::RGB:
        {
            // PixelRGB knows its own byte order (blue first on this platform).
            const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (p);
            // Red 0x12, green 0x34 and blue 0x56 become 0xff123456.
            return 0xff000000u | ((juce::uint32) rgb->getRed() << 16) | ((juce::uint32) rgb->getGreen() << 8)
                   | (juce::uint32) rgb->getBlue();
        }
        case juce::Image::ARGB: return reinterpret_cast<const juce::PixelARGB*> (p)->getNativeARGB();
        // The multiplication repeats the byte: 0x80 becomes 0x80808080.
        case juce::Image::SingleChannel: return (juce::uint32) *p * 0x01010101u;
        case juce::Image::UnknownFormat:
        default: return 0;   // a format we cannot read shows as transparent
    }
}
} // namespace

void KVGLTexture::init (const juce::Image& image)
{
    pixels.clear();
    imageWidth = image.isValid() ? image.getWidth() : 0;
    imageHeight = image.isValid() ? image.getHeight() : 0;
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    // Zeroed words come first, so the early return below leaves a transparent picture of the right
    // size.
    pixels.assign ((size_t) imageWidth * (size_t) imageHeight, 0u);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    const bool readable = bitmap.pixelFormat == juce::Image::RGB || bitmap.pixelFormat == juce::Image::ARGB
                          || bitmap.pixelFormat == juce::Image::SingleChannel;
    if (! readable || bitmap.data == nullptr)
        return;
    for (int y = 0; y < imageHeight; ++y)
    {
        // Rows are written in reverse: with a height of 3, image row 0 goes to row 2 of the array.
        auto* row = pixels.data() + (size_t) (imageHeight - 1 - y) * (size_t) imageWidth;
        for (int x = 0; x < imageWidth; ++x)
            row[x] = wordAt (bitmap, x, y);
    }
}

void KVGLTexture::loadTextureToGL()
{
    if (pixels.empty())
        return;
    owner = juce::OpenGLContext::getCurrentContext();
    // The name is made once and reused by later uploads; the filter and wrap settings stay with
    // the texture object.
    if (textureName == 0)
    {
        glGenTextures (1, &textureName);
        ++liveTextures;
        glBindTexture (GL_TEXTURE_2D, textureName);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, textureName);
    }
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    uploadedWidth = imageWidth;
    uploadedHeight = imageHeight;
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, imageWidth, imageHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
}

void KVGLTexture::release()
{
    if (textureName == 0)
        return;
    // A texture name has meaning only in its own context. When another context or none is current,
    // the name and the count stay as they are.
    if (owner != nullptr && owner == juce::OpenGLContext::getCurrentContext())
    {
        glDeleteTextures (1, &textureName);
        --liveTextures;
        textureName = 0;
        uploadedWidth = uploadedHeight = 0;
    }
}
