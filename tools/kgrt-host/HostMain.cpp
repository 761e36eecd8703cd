// kgrt-host: loads a VST3 bundle the way a host application does and either
// describes it or renders MIDI through it into a WAV file.

#include "HostCommandLine.h"
#include "HostSession.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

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
