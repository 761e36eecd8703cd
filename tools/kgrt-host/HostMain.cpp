// kgrt-host: loads a VST3 bundle the way a host application does and either
// describes it, renders MIDI through it into a WAV file, or shows its editor
// (in a window, or drawn into a PNG).

#include "HostCommandLine.h"
#include "HostEditor.h"
#include "HostSession.h"
#include "XErrorGuard.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
/** info and render open no window, so they connect to no X display, neither
    the one DISPLAY names nor, without DISPLAY, the framework's fallback ":0"
    (whose end under a render would kill it with a broken connection). Set
    before the framework or the bundle first asks for the display: a name
    without a colon names no display, so every connection fails at once,
    before any socket is opened, and both run as on a machine without X. */
void keepWindowlessCommandsOffTheDisplay (int argc, char* argv[])
{
    if (argc > 1 && (std::strcmp (argv[1], "info") == 0 || std::strcmp (argv[1], "render") == 0))
        setenv ("DISPLAY", "none", 1);
}
} // namespace

int main (int argc, char* argv[])
{
    keepWindowlessCommandsOffTheDisplay (argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    // As host applications do: an X error about a window that is already gone
    // (the window manager still handling a window the plug-in closed) must not
    // end the process.
    XErrorGuard::ignoreErrors();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostCommandLine options;
    juce::String error;
    if (! options.parse (args, error))
    {
        std::cerr << "kgrt-host: " << error << "\n" << HostCommandLine::usage() << std::endl;
        return 2;
    }

    auto session = HostSession::load (options.bundle, options.rate, options.block, error);
    if (session == nullptr)
    {
        std::cerr << "kgrt-host: " << error << std::endl;
        return 1;
    }

    if (options.command == "edit" || options.command == "snapshot")
    {
        auto editor = HostEditor::open (*session, options, error);
        if (editor == nullptr)
        {
            std::cerr << "kgrt-host: " << error << std::endl;
            return 1;
        }
        if (options.command == "edit")
        {
            editor->runUntilClosed();
            return 0;
        }
        // The editor shows what plays: the MIDI is played first and the picture
        // taken while its last notes still hold.
        if (options.midiFile.isNotEmpty() && ! session->play (options, error))
        {
            std::cerr << "kgrt-host: " << error << std::endl;
            return 1;
        }
        const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (options.outFile));
        // A still picture is awaited for the OpenGL displays; with notes
        // playing the meters never hold still.
        const bool untilStill = options.gl && options.midiFile.isEmpty();
        if (! editor->snapshot (out, 1500, untilStill, error))
        {
            std::cerr << "kgrt-host: " << error << std::endl;
            return 1;
        }
        std::cout << out.getFullPathName() << std::endl;
        return 0;
    }

    if (options.command == "info")
    {
        session->printInfo (std::cout);
        return 0;
    }

    if (! session->render (options, error))
    {
        std::cerr << "kgrt-host: " << error << std::endl;
        return 1;
    }
    return 0;
}
