#pragma once

#include "HostCommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** One loaded plug-in instance, driven as a host drives it. Every call runs
    on the thread that owns the JUCE message manager. */
class HostSession
{
public:
    /** Loads the bundle; on failure returns null and sets error. */
    static std::unique_ptr<HostSession> load (const juce::String& bundlePath, double rate, int block,
                                              juce::String& error);
    ~HostSession();

    /** Prints the key: value description lines. */
    void printInfo (std::ostream& out) const;

    /** Gives the plug-in a saved state (nothing for an empty path); on failure returns false and sets error. */
    bool loadState (const juce::String& path, juce::String& error);

    juce::AudioPluginInstance& instance() { return *plugin; }

    /** Plays the command line's MIDI for its seconds in real time while the
        message loop runs (the editor follows), and leaves what still holds
        sounding; on failure returns false and sets error. */
    bool play (const HostCommandLine& options, juce::String& error);

    /** Renders as the command line says; on failure returns false and sets error. */
    bool render (const HostCommandLine& options, juce::String& error);

private:
    HostSession (juce::PluginDescription description, std::unique_ptr<juce::AudioPluginInstance> instance);

    bool applyParameters (const juce::StringPairArray& params, juce::String& error);
    /** The command line's parameters applied and its MIDI file read. */
    bool readInput (const HostCommandLine& options, juce::MidiMessageSequence& input, double& midiLength,
                    juce::String& error);
    /** Whether JUCE's hosting hands the message to a VST3 plug-in as a
        parameter change through the plug-in's MIDI mapping. */
    static bool isMappedController (const juce::MidiMessage& message);
    /** Fills midi with the events of the block that starts at start and
        returns its length: frames, or fewer when a controller falls inside. */
    static int collectEvents (const juce::MidiMessageSequence& input, int& eventIndex, int start, int frames,
                              double rate, juce::MidiBuffer& midi);
    bool loadMidi (const juce::String& path, double tempo, juce::MidiMessageSequence& sequence,
                   double& lengthSeconds, juce::String& error);
    /** Sleeps until a device running since startMs would need the given frame. */
    static void waitForDeviceTime (double startMs, int frame, double rate);
    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate,
                          juce::String& error);
    static bool writeMidi (const juce::File& file, const juce::MidiMessageSequence& events, double rate,
                           double tempo, juce::String& error);

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioPlayHead> liveTransport;
};
