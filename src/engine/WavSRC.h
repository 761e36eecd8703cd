#pragma once

#include "engine/SRC.h"

#include <array>
#include <memory>
#include <vector>

/** The converter chain from the engine rate to one host rate.

    The engine runs at 44100 or 48000 Hz: 44100/48000 directly; 88200/96000
    through one 2x stage, 176400/192000 through two; 32000 through the 2/3
    stage; 64000 through a 2x stage and the 2/3 stage. Any other host rate has
    no exact chain, and converting it as if it were a neighbouring rate would
    play every note at a wrong pitch: the engine then runs directly at the
    host rate. */
class WavSRC
{
public:
    static constexpr int maxStages = 5;
    static constexpr int minHostRate = 32000;
    static constexpr int maxHostRate = 192000;

    /** Builds the chain for a host rate; chunkFrames sizes the stage buffers. */
    WavSRC (int hostRate, int chunkFrames);

    /** True for the eight rates with an exact chain (or 44100/48000 directly). */
    static bool isSupportedHostRate (int hostRate);

    int getEngineRate() const { return engineRate; }
    int getHostRate() const { return hostRate; }
    int getNumStages() const { return (int) stages.size(); }
    const SRC& getStage (int index) const { return *stages[(size_t) index]; }

    /** Works the chunk's frame counts backwards from its host frames and
        returns the engine frames to render for it. */
    int computeFrameCounts (int hostFrames);

    /** Runs the chain over engine frames already rendered into in (one or two channels). */
    void process (const float** in, int numChannels, float** hostOut);

    /** The largest engine frame count a chunk of chunkFrames host frames can need. */
    int getMaxEngineFrames() const { return maxEngineFrames; }

    static const std::vector<float> coefficients2x_;

private:
    void addTwoX();
    void addTwoThirds (int rateAfterStage);

    std::vector<std::unique_ptr<SRC>> stages;
    int engineRate = 44100;
    int hostRate = 44100;
    int maxEngineFrames = 0;
    std::array<std::array<std::vector<float>, 2>, maxStages - 1> stageBuffers;
    std::array<int, maxStages> stageFrames {};
    int engineFrames = 0;
};
