#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Writes the small generated sample library in the product's own format:
    for the finger ("KGRTFg"), pick ("KGRTPk") and common ("KGRTCm")
    databases a "<name>_DBConfig.cf" configuration, the packed sample files it
    names, and a default tuning "Tune_Default.<name>".

    Every take is synthesised with KVStringModel (plucked strings through a
    body) or as filtered noise, for the six strings of a standard-tuned guitar
    and frets 0..22, with the groups, velocity layers and round-robin takes the
    engine reads. Takes are made as recordings are: the lead-in the engine
    skips at a note's start, a natural decay that rings out to silence (no
    take loops), every note of a layer equally loud. Neighbouring frets share one recorded pitch with a
    Tune correction in cents. The output is the same on every run. Offline use only. */
class KVLibraryWriter
{
public:
    static constexpr int numStrings = 6;
    static constexpr int numFrets = 23;
    static constexpr int openStrings[numStrings] = { 40, 45, 50, 55, 59, 64 };

    struct Summary
    {
        int records = 0;          // distinct synthesised takes
        int samples = 0;          // sample entries of the configurations
        juce::int64 bytes = 0;    // bytes of packed sample files
    };

    /** Every take's playback gain, written with it in the configuration and
        the default tuning: the part of the library's level that the takes'
        recorded samples cannot carry without reaching full scale. A mono take
        through the default patch (the microphone volume, the amplifier's
        cabinet response, the master volume) loses about 12 dB; with this gain
        an instrument plug-in's usual level comes out. It lies within the
        sample editor's gain range, so a user can still lower or raise a take. */
    static constexpr double playbackGain = 1.9;

    /** The generator's version, written beside the databases: a library
        written by an older generator (other takes, levels or gains) is
        recognised and written again. */
    static constexpr int version = 5;

    /** True when the folder holds the databases this generator writes at bitsPerSample. */
    static bool isCurrent (const juce::File& instrumentFolder, int bitsPerSample = 24);

    static std::vector<std::string> getDatabaseNames();

    /** Writes all three databases with takes of bitsPerSample (24, as recorded,
        or 16); false with a message when a file cannot be written. */
    static bool write (const juce::File& instrumentFolder, const juce::File& tuneFolder, juce::String& error,
                       Summary* summary = nullptr, int bitsPerSample = 24);

    /** Writes one database (a name of getDatabaseNames()). */
    static bool writeDatabase (const std::string& dbName, const juce::File& instrumentFolder,
                               const juce::File& tuneFolder, juce::String& error, Summary* summary = nullptr,
                               int bitsPerSample = 24);

    /** Hz of a MIDI note with A4 at 440 Hz. */
    static double noteFrequency (double note);
};
