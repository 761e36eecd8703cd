// The X11 declarations of the framework's window system are needed here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/pages/fx/GLAvailability.h"

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

// The static's initialiser runs on the first call only, so that call's format decides the answer
// for later ones, even if they pass another, and the message is printed at most once.
bool GLAvailability::canCreateContext (const juce::OpenGLPixelFormat& format)
{
    static const bool available = [&format]
    {
        const bool yes = askDisplay (format);
        if (! yes)
            std::fprintf (stderr, "OpenGL is not available on this display: the editor paints its displays in software\n");
        return yes;
    }();
    return available;
}

bool GLAvailability::askDisplay (const juce::OpenGLPixelFormat& format)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Holds the X display lock until the function returns, covering the queries and the freeing of
    // their result.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int opcode = 0, firstEvent = 0, firstError = 0;
    // GLX itself is called only once the server has confirmed the extension; the three output
    // numbers are required by the query but not used.
    if (! juce::X11Symbols::getInstance()->xQueryExtension (display, "GLX", &opcode, &firstEvent, &firstError))
        return false;

    // The attributes the framework asks for when multisampling is not to be had.
    const int attributes[] = {
        GLX_RENDER_TYPE,      GLX_RGBA_BIT,
        GLX_DOUBLEBUFFER,     True,
        GLX_RED_SIZE,         format.redBits,
        GLX_GREEN_SIZE,       format.greenBits,
        GLX_BLUE_SIZE,        format.blueBits,
        GLX_ALPHA_SIZE,       format.alphaBits,
        GLX_DEPTH_SIZE,       format.depthBufferBits,
        GLX_STENCIL_SIZE,     format.stencilBufferBits,
        GLX_ACCUM_RED_SIZE,   format.accumulationBufferRedBits,
        GLX_ACCUM_GREEN_SIZE, format.accumulationBufferGreenBits,
        GLX_ACCUM_BLUE_SIZE,  format.accumulationBufferBlueBits,
        GLX_ACCUM_ALPHA_SIZE, format.accumulationBufferAlphaBits,
        None
    };
    int count = 0;
    // Gives null when no configuration fits. The colour sizes are minimums, so a match may have
    // more bits than asked.
    auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), attributes, &count);
    if (configs == nullptr)
        return false;
    // The array belongs to the caller and must be freed through Xlib; only the count is needed
    // afterwards.
    juce::X11Symbols::getInstance()->xFree (configs);
    return count > 0;
#else
    juce::ignoreUnused (format);
    return true;
#endif
}
