// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowDepth.h"

int WindowDepth::of (const juce::Component& window)
{
    auto* peer = window.getPeer();
    // Looks the window system up without creating it, so asking for a depth never starts one.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};
    // The peer hands out its handle as a pointer, while X identifies windows by integer, hence the
    // step through a pointer-sized integer.
    const auto native = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, native, &attributes) == 0)
        return 0;
    return attributes.depth;
}
