// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ScreenPixels.h"

namespace
{
/** A channel of an X pixel, by the image's mask for it. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // An empty mask has no lowest bit: the loop below would never end and the division would be by
    // zero.
    if (mask == 0)
        return 0;
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        pixel >>= 1;
    }
    // The shifted mask is now the channel's largest value, so any depth is stretched to 0..255:
    // 0xf800 has shifted down to 31, and a full 31 becomes 31 * 255 / 31 = 255.
    return (juce::uint8) ((pixel & mask) * 255 / mask);
}
} // namespace

juce::Image ScreenPixels::of (const juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return {};
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto native = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};
    if (x->xGetWindowAttributes (display, native, &attributes) == 0)
        return {};
    // Where the window manager put it: its frame may have moved it.
    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    int left = 0, top = 0;
    ::Window child = 0;
    x->xTranslateCoordinates (display, native, root, 0, 0, &left, &top, &child);
    // X refuses a rectangle that reaches beyond the root window, so the window must lie wholly on
    // the screen.
    auto* image = x->xGetImage (display, root, left, top, (unsigned) attributes.width, (unsigned) attributes.height,
                                AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    // Left uncleared, as the loop sets every pixel.
    juce::Image pixels (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int col = 0; col < attributes.width; ++col)
        {
            const auto p = XGetPixel (image, col, y);
            pixels.setPixelAt (col, y, juce::Colour (channel (p, image->red_mask), channel (p, image->green_mask),
                                                     channel (p, image->blue_mask)));
        }
    // Frees the pixel data too, so it comes after the last XGetPixel.
    x->xDestroyImage (image);
    return pixels;
}
