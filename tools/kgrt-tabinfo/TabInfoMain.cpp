// kgrt-tabinfo FILE: reads a tab file with the product's loader and prints a
// JSON summary of the song. Exit status 0; on failure 1 and one line on
// standard error that says why.

#include "tab/KVTabFileLoader.h"
#include "tab/KVTabSummary.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 2)
    {
        std::cerr << "usage: kgrt-tabinfo FILE" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    juce::String error;
    const auto song = KVTabFileLoader::readFile (file, false, &error, false);   // any song, playable or not
    if (song == nullptr)
    {
        const auto reason = error.isEmpty() ? juce::String ("unreadable") : error;
        std::cerr << "kgrt-tabinfo: " << file.getFullPathName() << ": "
                  << reason.replaceCharacters ("\r\n", "  ") << std::endl;
        return 1;
    }

    std::cout << KVTabSummary::toJson (*song) << std::endl;
    return 0;
}
