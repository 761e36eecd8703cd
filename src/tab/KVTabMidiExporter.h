#pragma once

#include "tab/KVTabSong.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <functional>

/** Renders one track of a song, every measure once, as a MIDI sequence that
    plays this instrument: notes from strings, frets and capo, articulations
    and strings as key-switch notes (or strings as channels), strokes spread
    in time, bends and the tremolo bar as pitch-wheel curves, vibrato as
    modulation. Works on its own copy of the ringing notes, so it may run on
    the message thread while the tab player plays. */
class KVTabMidiExporter
{
public:
    struct Settings
    {
        bool channelMode = false;                          // strings as channels instead of key switches
        std::array<int, 6> stringChannels { 0, 1, 2, 3, 4, 5 };   // 0-based, string 1 first
        float velocityProportion = 100.0f;                 // percent of the tab velocity
        int velocityHumanise = 0;                          // +- range
        int swing = 0;                                     // +- timing range, in song ticks
        int stringKeySwitchBase = 36;
        bool stringKeySwitches = true;                     // key-switch mode: a string key switch before each note
        bool humanise = true;                              // the player's velocity and timing humanising
        std::function<uint64_t()> random;                  // the shared generator; 0 when empty
    };

    /** File ticks per quarter note. */
    static constexpr int ticksPerQuarter = 480;

    static juce::MidiMessageSequence render (const KVTabSong& song, int trackIndex, const Settings& settings);

    /** Writes the sequence as a format 1 file with one track; false when it cannot be written. */
    static bool writeFile (const juce::MidiMessageSequence& sequence, const juce::File& file);
};
