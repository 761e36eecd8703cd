#pragma once

#include "tab/KVTabInput.h"
#include "tab/KVTabSong.h"

#include <juce_core/juce_core.h>
#include <memory>

/** Recognises a tab file by its extension and version text, reads it with
    the matching reader into a new song and finds the track the instrument
    can play. Runs on any thread except the audio thread; touches no player. */
class KVTabFileLoader
{
public:
    enum class Format { none, gp3, gp4, gp5 };

    /** Reads a file; null when it cannot be read, is damaged, or (when a
        playable track is required, as the player needs) holds no playable
        track. Never throws. */
    static std::unique_ptr<KVTabSong> readFile (const juce::File& file, bool fourStringMode, juce::String* error = nullptr,
                                                bool requirePlayableTrack = true);

    /** The same for a file already in memory; `fileName` gives the extension
        and the title of an untitled song. */
    static std::unique_ptr<KVTabSong> readData (std::vector<uint8_t> data, const juce::String& fileName, bool fourStringMode,
                                                juce::String* error = nullptr, bool requirePlayableTrack = true);

    /** Reads any tab file into a song without choosing a track; throws
        KVTabInput::failure when it cannot be read. */
    static void readSong (KVTabInput& in, const juce::String& fileName, KVTabSong& song, bool fourStringMode);

    /** Reads a Guitar Pro 3, 4 or 5 file from its first byte (the version
        header); throws KVTabInput::failure when it is unknown or damaged. */
    static void readGuitarPro (KVTabInput& in, KVTabSong& song, bool fourStringMode);

    /** Chooses the Guitar Pro reader from the 31 header bytes; the version
        text handed to the reader comes back in `version`. */
    static Format chooseFormat (const juce::String& header, juce::String& version);

    /** The first track with six strings and measures that is not a drum,
        twelve-string or grand-staff track; -1 when there is none. */
    static int findPlayableTrack (const KVTabSong& song);
    /** Why the player cannot play a track, in words for the user; null when it can. */
    static const char* whyUnplayable (const KVTabTrack& track);
};
