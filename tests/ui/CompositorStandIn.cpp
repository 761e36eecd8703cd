// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "CompositorStandIn.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
::Display* displayOrNull()
{
    // Looks up the window system without creating one, so null means either that none exists yet
    // or that it has no open display.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

Atom selectionAtom (::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    // The selection is named per screen: on default screen 0 this gives _NET_WM_CM_S0.
    const auto name = "_NET_WM_CM_S" + juce::String (x->xDefaultScreen (display));
    // False lets X create the atom if no client has used the name yet.
    return x->xInternAtom (display, name.toRawUTF8(), False);
}
} // namespace

CompositorStandIn::CompositorStandIn()
{
    auto* display = displayOrNull();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    XSetWindowAttributes attributes {};
    // An InputOnly window draws nothing and needs depth 0, which CopyFromParent supplies. It is
    // never mapped and serves only as the selection's owner.
    const auto window = x->xCreateWindow (display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0,
                                          &attributes);
    x->xSetSelectionOwner (display, selectionAtom (display), window, CurrentTime);
    x->xSync (display, False);
    owner = window;
}

CompositorStandIn::~CompositorStandIn()
{
    auto* display = displayOrNull();
    if (display == nullptr || owner == 0)
        return;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The selection is given up before its window is destroyed, and the sync sends both requests
    // before the destructor returns.
    x->xSetSelectionOwner (display, selectionAtom (display), None, CurrentTime);
    x->xDestroyWindow (display, (::Window) owner);
    x->xSync (display, False);
}
