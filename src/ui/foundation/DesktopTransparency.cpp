// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/foundation/DesktopTransparency.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
namespace
{
// For screen 0 the selection is _NET_WM_CM_S0. False lets the server create a missing atom, so the
// atom alone proves nothing; the answer comes from whether the selection has an owner.
bool hasCompositingManager (::Display* display, int screen)
{
    auto* x = juce::X11Symbols::getInstance();
    const auto selection = "_NET_WM_CM_S" + juce::String (screen);
    const auto atom = x->xInternAtom (display, selection.toRawUTF8(), False);
    return atom != None && x->xGetSelectionOwner (display, atom) != None;
}

// Only screen and depth are matched, as the mask says; the other fields of the template are
// ignored. The list belongs to Xlib's allocator and goes back through xFree, while the count stays
// valid after that.
bool hasVisualWithAlpha (::Display* display, int screen)
{
    auto* x = juce::X11Symbols::getInstance();
    XVisualInfo wanted {};
    wanted.screen = screen;
    wanted.depth = 32;
    int count = 0;
    auto* found = x->xGetVisualInfo (display, VisualScreenMask | VisualDepthMask, &wanted, &count);
    if (found != nullptr)
        x->xFree (found);
    return count > 0;
}
} // namespace
#endif

bool DesktopTransparency::isAvailable()
{
#if JUCE_LINUX || JUCE_BSD
    // Asks without starting a window system: with none running, or no display open, the answer is
    // no.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    // Held until the return, so it covers the calls in both helpers.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const int screen = juce::X11Symbols::getInstance()->xDefaultScreen (display);
    return hasCompositingManager (display, screen) && hasVisualWithAlpha (display, screen);
#else
    return juce::Desktop::canUseSemiTransparentWindows();
#endif
}
