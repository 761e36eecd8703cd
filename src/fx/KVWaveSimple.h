#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

/** A meter ring: the audio thread reduces groups of frames to one dB value
    and pushes it; an effects page's timer pops it. One producer (the audio
    thread) and one consumer (the message thread), no lock: each side
    publishes its own index with an atomic exchange after touching a slot.
    Four slots, one always free, so at most three values wait. */
class KVWaveSimple
{
public:
    static constexpr int capacity = 4;

    KVWaveSimple (float sampleRate, float valuesPerSecond, float emptyValue);
    virtual ~KVWaveSimple() = default;

    /** Values ready to read. Any thread. */
    virtual int getSize() const;

    /** The oldest ready value, released; the empty value when none is ready.
        Message thread. */
    float getValue();

    /** The frame positions of a block of n frames at which a value completes,
        and the frame counter for the next block. Audio thread; positions
        should have room reserved so that this does not allocate. */
    void checkAndInsert (int n, std::vector<int>& positions);

    /** 20 log10 a in float, never below -100; -100 for a <= 0. */
    static float toDb (float linear);

    int getFramesPerValue() const { return framesPerValue; }
    float getEmptyValue() const { return emptyValue; }

    int frameCounter = 0;   // audio thread only

protected:
    /** Whether a write would find a free slot. Audio thread. */
    bool hasFreeSlot() const;
    /** Publishes the slot at the write index. Audio thread. */
    void advanceWrite();
    /** Whether a value is ready; releases the slot at the read index. Message thread. */
    bool hasReady() const { return getSize() >= 1; }
    void advanceRead();

    const float sampleRate;
    const float valuesPerSecond;
    const int framesPerValue;
    const float emptyValue;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
    std::vector<float> slots;

};
