#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Writes one-track standard MIDI files (format 1) into the product's
    temporary export folders. Message thread. */
class KVMidiFileWriter
{
public:
    /** The export folder folderName in the maker folder. */
    static juce::File exportFolder (const juce::String& folderName);

    /** The file for a document name inside folder: the name without trailing
        "*", made a legal file name, never leading outside the folder. */
    static juce::File fileFor (const juce::File& folder, const juce::String& documentName);

    /** Replaces folderName/documentName.mid with the track; returns the file,
        or an empty File when the folder or the file could not be written. */
    static juce::File write (const juce::MidiMessageSequence& track, int ticksPerQuarter,
                             const juce::String& folderName, const juce::String& documentName);
};
