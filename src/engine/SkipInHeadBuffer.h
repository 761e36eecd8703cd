#pragma once

#include "engine/ZeroedPages.h"

#include <cstdint>
#include <memory>
#include <vector>

class KVDSVoice;
class KVSample;

/** Lets a disk-streamed voice skip a range of its take's preloaded frames
    with a 50 ms linear crossfade. Audio thread only. */
class SkipInHeadBuffer
{
public:
    SkipInHeadBuffer (int blockFrames, KVDSVoice* voice);

    /** Sizes the crossfade for an engine rate (0.05 s); nothing when unchanged. */
    void setSampleRate (int rate);

    /** Sets the skip of a starting note and precomputes its crossfade. */
    void setUp (KVSample* sample, uint64_t skipStart, uint64_t skipEnd);

    /** The head frame seen at a voice position, after the skip mapping. */
    void getSample (unsigned long long frame, float* left, float* right) const;

    /** Frame f of a take's preloaded blocks; a frame not held leaves the outputs unchanged. */
    static void readHeadFrame (const KVSample* sample, int blockFrames, unsigned long long frame, float* left,
                               float* right);

    uint64_t skipStart = 0;
    uint64_t resumeFrame = 0;
    KVSample* sample = nullptr;
    bool active = false;
    bool beforeJump = true;
    int32_t crossfadeFrames = 0;
    int32_t sampleRate = 0;
    int32_t blockFrames;
    KVDSVoice* voice;
    std::vector<float> fadeCurve;
    // The crossfade's left and right frames: written only when a note skips,
    // so a voice that never does holds no memory for them.
    std::unique_ptr<ZeroedPages> crossfadeMemory;
    float* crossfadeLeft = nullptr;
    float* crossfadeRight = nullptr;
};
