#pragma once

#include "support/ChildProgram.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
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
        return runProgram (KGRT_HOST_PATH, args, timeoutMs, withStdErr);
    }

    /** Runs a program as run() runs the host (see ChildProgram). */
    static Result runProgram (const juce::String& program, const juce::StringArray& args, int timeoutMs = 120000,
                              bool withStdErr = true)
    {
        const auto run = ChildProgram::run (program, args, timeoutMs, withStdErr);
        Result result;
        result.exitCode = run.exitCode;
        result.output = run.output;
        if (result.exitCode < 0)
            return result;
        for (const auto& line : juce::StringArray::fromLines (result.output))
            if (line.contains (": ") && ! line.startsWith ("kgrt-host"))
                result.info.set (line.upToFirstOccurrenceOf (": ", false, false),
                                 line.fromFirstOccurrenceOf (": ", false, false));
        return result;
    }

    /** Sets the named parameters of a processor's state wherever it holds
        them (for writeEditedState); how many it set. */
    static int setStateParameters (juce::XmlElement& element, const std::map<juce::String, juce::String>& values)
    {
        int set = 0;
        for (auto* child : element.getChildIterator())
        {
            const auto found = values.find (child->getStringAttribute ("Name"));
            if (child->hasTagName ("Parameter") && found != values.end())
            {
                child->setAttribute ("Value", found->second);
                ++set;
            }
            set += setStateParameters (*child, values);
        }
        return set;
    }

    /** A state file of the bundle as a session saves it, its processor's
        state changed by `edit` (which answers false when it found nothing to
        change), written to `file`. On failure: an empty file, and why in `error`. */
    static juce::File writeEditedState (const juce::File& file, const std::function<bool (juce::XmlElement&)>& edit,
                                        juce::String& error)
    {
        const auto stem = file.getFileNameWithoutExtension();
        const auto base = file.getSiblingFile (stem + "-base.bin");
        const auto result = run ({ "render", bundle(), "--out", file.getSiblingFile (stem + "-base.wav").getFullPathName(),
                                   "--seconds", "0.1", "--save-state", base.getFullPathName() });
        if (result.exitCode != 0)
        {
            error = "the base state was not saved: " + result.output;
            return {};
        }
        juce::MemoryBlock data;
        base.loadFileAsData (data);
        auto outer = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
        {
            error = "no component state";
            return {};
        }
        juce::MemoryBlock inner;
        inner.fromBase64Encoding (component->getAllSubText().trim());
        auto state = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
        if (state == nullptr || ! edit (*state))
        {
            error = "the state holds nothing to change";
            return {};
        }
        inner.reset();
        juce::AudioProcessor::copyXmlToBinary (*state, inner);
        component->deleteAllTextElements();
        component->addTextElement (inner.toBase64Encoding());
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*outer, out);
        file.replaceWithData (out.getData(), out.getSize());
        return file;
    }
};
