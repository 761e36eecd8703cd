#pragma once

#include "amp/graph/AmpCabinet.h"
#include "amp/graph/PannedOutputChannel.h"
#include "amp/graph/SettlingRamp.h"

/** A microphone channel: the head's signal through a cabinet and microphone
    response, at the entry's make-up level (gliding over 0.01 s). */
class KVMicCab : public PannedOutputChannel
{
public:
    KVMicCab (int = 0, int = 0);

    void setSampleRate (float fs) override;
    void reset() override;
    /** While no block runs: the cabinet and microphone chosen last, and
        their level, are what the next block plays, with no crossfade or
        glide from the ones before. */
    void settle();

    /** Any thread, after a cabinet or microphone change: the level of the
        now current entry becomes the target. */
    void updateLevel();
    float getLevelTarget() const { return requestedLevel.load(); }
    int getLevelRampLength() const { return levelRampLength; }

    AmpCabinet& getCabinet() { return *cabinet; }

protected:
    void doProcess (int n, float* samples) override { cabinet->process (n, samples); }
    void doProcess (int n, float* const* channels) override { cabinet->process (n, channels); }
    void takeOverLevel() override { level.setTargetValue (requestedLevel.load (std::memory_order_relaxed)); }
    float levelTarget() const override { return level.getTargetValue(); }
    bool levelRamping() const override { return level.isSmoothing(); }
    float nextLevel() override { return level.getNextValue(); }

private:
    std::unique_ptr<AmpCabinet> cabinet;
    SettlingRamp level;   // audio thread
    std::atomic<float> requestedLevel { 0.0f };
    int levelRampLength = 440;
};
