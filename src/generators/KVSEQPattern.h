#pragma once

#include <juce_core/juce_core.h>

#include <list>

/** One step event of a strum pattern. */
struct KVSEQNote
{
    int32_t note = 0;       // a strum-row code (83 .. 62)
    int32_t velocity = 0;
    int32_t begin = 0;      // step of the note-on within the cycle
    int32_t end = 0;        // last step; the note-off falls at the start of end + 1
};

/** A strum pattern: the edited copy lives in the parameter list's slots;
    the audio thread plays snapshots of it. */
struct KVSEQPattern
{
    juce::String folder;
    juce::String name;
    bool saved = true;
    juce::String author;
    int32_t category = 0;
    int32_t timeSignature = 2;   // index into TIME_SIGNATURES
    int32_t quantize = 2;        // index into QUANTIZES
    int32_t bpm = 120;
    std::list<KVSEQNote> notes;
};
