#pragma once

/** Keeps an X error from ending the process, as host applications do.

    Xlib's own handler prints the error and exits. JUCE replaces it only in a
    stand-alone application, so a console host, a tool or a test program that
    opens the product's windows is ended by an error the window system reports
    about a request that merely failed: a window that is already gone (the
    window manager still handling a window just closed), or a property that a
    window manager without the extended hints (twm) has no atom for. */
class XErrorGuard
{
public:
    /** Installs a handler that ignores every X error. Safe without a display
        and without the X library: then it does nothing. */
    static void ignoreErrors();
};
