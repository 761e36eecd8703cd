#pragma once

#include "tab/KVTabSong.h"

#include <juce_core/juce_core.h>

/** A JSON summary of a song: title, artist, tempo, and per track its name,
    string count, tuning (MIDI notes, string 1 first), measure count, note
    count (every note of every voice, tied notes included, and each grace
    note, which the readers fold into the note it leads to) and the time
    signature of each measure. Used by the command-line tab inspector. */
class KVTabSummary
{
public:
    static juce::var describe (const KVTabSong& song);
    static juce::String toJson (const KVTabSong& song);
    static int countNotes (const KVTabTrack& track);
};
