/*
 * Reads an X window's pixels into row-major, opaque ARGB words over a display connection of its
 * own. A temporary error handler sets a shared flag, so a failed read returns false with a reason.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Xlib passes its handler no user data, hence a file-wide flag; grabs must not overlap.
bool failed = false;

int recordError (Display*, XErrorEvent*)
{
    failed = true;   // reported to the caller instead of ending the process
    return 0;
}

// Counts the zero bits below a colour mask: 0xff00 gives 8. A zero mask gives 0 instead of looping
// forever.
int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

bool ScreenGrab::grab (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb, std::string& error)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }
    XSync (display, False);
    failed = false;
    auto* previous = XSetErrorHandler (recordError);
    XImage* image = XGetImage (display, (Window) window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    // Errors still on their way must arrive before the previous process-wide handler returns.
    XSync (display, False);
    XSetErrorHandler (previous);
    if (image == nullptr || failed)
    {
        if (image != nullptr)
            XDestroyImage (image);
        XCloseDisplay (display);
        error = "cannot read the editor window from the X server (the screen must hold the whole editor, 24-bit)";
        return false;
    }
    const int rs = shiftOf (image->red_mask), gs = shiftOf (image->green_mask), bs = shiftOf (image->blue_mask);
    argb.resize ((size_t) width * (size_t) height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            const auto r = (std::uint32_t) ((p & image->red_mask) >> rs) & 0xff;
            const auto g = (std::uint32_t) ((p & image->green_mask) >> gs) & 0xff;
            const auto b = (std::uint32_t) ((p & image->blue_mask) >> bs) & 0xff;
            // Alpha is forced to 0xff; r=0x12, g=0x34, b=0x56 gives 0xff123456.
            argb[(size_t) y * (size_t) width + (size_t) x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    XDestroyImage (image);
    XCloseDisplay (display);
    return true;
}
