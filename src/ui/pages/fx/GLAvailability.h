#pragma once

#include <juce_opengl/juce_opengl.h>

/** Whether an OpenGL context can be made for the editor's windows. The
    framework creates its context on a thread of its own and, on X11, goes on
    to use it even when the display has no GLX or no frame-buffer
    configuration matching the pixel format, which ends the host. The displays
    that draw with OpenGL ask here first and paint in software when not. */
class GLAvailability
{
public:
    /** Message thread. Asks the display once; the answer is kept. */
    static bool canCreateContext (const juce::OpenGLPixelFormat& format);

private:
    static bool askDisplay (const juce::OpenGLPixelFormat& format);
};
