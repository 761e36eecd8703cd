#pragma once

#include "amp/graph/BiquadFilter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** One impulse response of the reverb: the response as read and three
    processed copies (room-sized, low-shelved, high-shelved), each preceded by
    a silent lead long enough for the largest pre-delay.

    Built and processed on the parameter thread; the audio thread never
    touches it (the convolution engines hold their own copies). The reverb's
    lock guards it against the reverb page reading it. */
class KVIRData
{
public:
    /** Keeps WAVE bytes (not copied) that decode() reads; without a reader
        the response stays empty. */
    KVIRData (const char* data, int size, int reservedLead);

    /** Reads the WAVE bytes kept at construction, once: a response is only
        read when it is first used. Nothing for one read already. */
    void decode();

    /** A user's WAVE file: refused with a message when it is missing, not a
        regular file, larger than maxFileBytes, unreadable, empty or longer
        than maxSeconds. */
    static std::unique_ptr<KVIRData> loadUserFile (const juce::File& file, int reservedLead, juce::String& error);

    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    static constexpr double maxSeconds = 20.0;

    void init (juce::AudioFormatReader& reader);

    void setRoomSize (int size);
    void applyRoomSizing();
    void applyLSFilter (BiquadFilter& shelf);
    void applyHSFilter (BiquadFilter& shelf);
    void setFilterStatus (BiquadFilter& lowShelf, bool lowOn, BiquadFilter& highShelf, bool highOn);
    void setFilterCoeff (BiquadFilter& lowShelf, BiquadFilter& highShelf, bool lowChanged);

    /** A copy of the current processed response from frame start (at least 0)
        to its end, two channels. */
    juce::AudioBuffer<float> copyProcessed (int start) const;

    int getNumFrames() const { return juce::jmax (0, raw.getNumSamples() - reservedLead); }
    int getReservedLead() const { return reservedLead; }
    float getResponseRate() const { return responseRate; }
    int getRoomSize() const { return roomSize; }

    juce::String name;
    int preDelay = 0;
    bool lowShelfApplied = false;
    bool highShelfApplied = false;
    int bothShelvesCopy = 0;   // 2: the low-shelf copy holds both shelves, 3: the high-shelf copy

    /** The buffer the current settings select (0 raw, 1 sized, 2 low, 3 high). */
    const juce::AudioBuffer<float>& currentCopy() const;

private:
    void shelve (BiquadFilter& shelf, juce::AudioBuffer<float>& target, bool fromHighCopy);
    /** Sizes a processed copy like the response, silent, when it has not been made yet. */
    void prepareCopy (juce::AudioBuffer<float>& copy);
    bool isMade (const juce::AudioBuffer<float>& copy) const;
    const juce::AudioBuffer<float>& madeOrRaw (const juce::AudioBuffer<float>& copy) const;

    const char* waveData = nullptr;   // not read yet
    int waveSize = 0;
    juce::AudioBuffer<float> raw, lowShelved, highShelved, sized;
    float responseRate = 44100.0f;
    int reservedLead;
    int roomSize = 100;
};
