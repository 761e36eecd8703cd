#pragma once

#include "HostCommandLine.h"
#include "HostSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The plug-in's editor in a desktop window, as a host shows it. Needs an X
    display with a window manager. */
class HostEditor
{
public:
    /** Creates the editor (on the page asked for) in a window; on failure
        returns null and sets error to the reason. */
    static std::unique_ptr<HostEditor> open (HostSession& session, const HostCommandLine& options, juce::String& error);
    ~HostEditor();

    /** Runs the message loop until the user closes the window. */
    void runUntilClosed();

    /** Lets timers and animations run for a while, then writes what the window shows. */
    /** Writes what the editor shows to a PNG. With `untilStill`, the picture is
        taken once two grabs a moment apart are the same: a display drawn by an
        OpenGL context on its own thread arrives after the painted widgets. */
    bool snapshot (const juce::File& file, int settleMilliseconds, bool untilStill, juce::String& error);

private:
    class Window;
    explicit HostEditor (std::unique_ptr<Window> window);
    /** What the window shows of the editor now. */
    bool grab (juce::Image& image, juce::String& error) const;
    std::unique_ptr<Window> window;
};
