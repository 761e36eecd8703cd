#pragma once

#include <juce_core/juce_core.h>

/** The parsed command line of kgrt-host. */
struct HostCommandLine
{
    juce::String command;            // "info", "render", "edit" or "snapshot"
    juce::String bundle;
    juce::String outFile;
    juce::String midiFile;
    juce::String midiOutFile;
    juce::String loadState;
    juce::String saveState;
    double seconds = -1.0;           // < 0: the MIDI file's length plus two seconds, or four seconds
    double rate = 44100.0;
    int block = 512;
    bool randomBlocks = false;       // block sizes vary between 1 and block
    double tempo = 120.0;
    bool playing = false;
    bool realtime = false;           // render as a live host would, not as an offline bounce
    bool stateAfterPrepare = false;  // render: restore the state once prepared, as a host opening a project into a running instance
    juce::StringPairArray params;    // host parameter id -> normalised value text
    juce::String page;               // editor page to show (edit, snapshot)
    int width = 0, height = 0;       // editor size for snapshot; 0: the editor's own
    bool gl = false;                 // snapshot: the effects displays as the settings say, not in software

    /** Parses argv; on failure returns false and sets error to a one-line reason. */
    bool parse (const juce::StringArray& args, juce::String& error);

    static juce::String usage();
};
