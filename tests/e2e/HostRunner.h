#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Runs kgrt-host on the built bundle, as the end-to-end tests and a user do.
    The child inherits the test's redirected product folders. */
struct HostRunner
{
    struct Result
    {
        int exitCode = -1;
        juce::String output;
        juce::StringPairArray info;   // key: value lines of `info`
    };

    static juce::String bundle() { return KGRT_BUNDLE_PATH; }

    /** Writes one track (ticks at 960 a quarter note) as a MIDI file for the host to play. */
    static juce::File writeMidiFile (juce::MidiMessageSequence track, const juce::File& path)
    {
        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);
        juce::MemoryOutputStream data;
        file.writeTo (data);
        path.replaceWithData (data.getData(), data.getDataSize());
        return path;
    }

    /** The note-ons of a MIDI file the host wrote: (note, seconds), in file order. */
    static std::vector<std::pair<int, double>> noteOnsIn (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        juce::MidiFile midi;
        std::vector<std::pair<int, double>> found;
        if (! stream.openedOk() || ! midi.readFrom (stream))
            return found;
        midi.convertTimestampTicksToSeconds();
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
                if (holder->message.isNoteOn())
                    found.push_back ({ holder->message.getNoteNumber(), holder->message.getTimeStamp() });
        return found;
    }

    /** A WAV file a render wrote, all its channels; empty when it cannot be read. */
    static juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;
        if (reader == nullptr)
            return audio;
        rate = reader->sampleRate;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** Runs kgrt-host; output holds standard output and, unless told not to, standard error. */
    static Result run (const juce::StringArray& args, int timeoutMs = 120000, bool withStdErr = true)
    {
        juce::StringArray command;
        command.add (KGRT_HOST_PATH);
        command.addArray (args);

        Result result;
        juce::ChildProcess child;
        const int streams = juce::ChildProcess::wantStdOut | (withStdErr ? juce::ChildProcess::wantStdErr : 0);
        if (! child.start (command, streams))
            return result;
        result.output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (timeoutMs))
        {
            child.kill();
            return result;
        }
        result.exitCode = (int) child.getExitCode();

        for (const auto& line : juce::StringArray::fromLines (result.output))
            if (line.contains (": ") && ! line.startsWith ("kgrt-host"))
                result.info.set (line.upToFirstOccurrenceOf (": ", false, false),
                                 line.fromFirstOccurrenceOf (": ", false, false));
        return result;
    }
};
