#pragma once

#include "amp/graph/KVAmpGain.h"

#include <atomic>

/** The base of the shaping models: a limit level with a linear ramp, input
    and output gains that the model's owner applies around it, and the base
    of the distortion-amount bindings. Passes the signal unchanged.

    The limit and the gains glide to a change while the model sounds; what
    is set before its first block, a new rate or reset() holds at once.

    Threads: setThreshold and setDist may be called from any thread; the audio
    thread takes the threshold target over at block start. */
class KVAmpCompressorBasic : public AmpProcessor
{
public:
    KVAmpCompressorBasic (float thresholdLinear, int thresholdRampLength);

    /** Linear limit 10^(dB/20) (0 at or below -100 dB), reached over the ramp. */
    virtual void setThreshold (float dB);
    virtual void setDist (float) {}

    /** Ends the limit's and the gains' ramps at their targets. */
    void reset() override;

    /** Models that shape through a sampled table may be made without it:
        buildTable makes it (off the audio thread, but for a last resort;
        one thread at a time) and hasTable (lock-free) says whether it is
        there. Models without a table have nothing to build. */
    virtual void buildTable() {}
    virtual bool hasTable() const { return true; }

    /** Sets a gain's level in dB and its target 10^(dB/20). */
    static void setLevel (KVAmpGain& gain, float dB);

    KVAmpGain inputGain;
    KVAmpGain outputGain;
    float baseDist = 0.0f;

    float getThresholdTarget() const { return requestedThreshold.load(); }
    int getThresholdRampLength() const { return thresholdRampLength; }

protected:
    /** Audio thread: takes a new threshold over; true while it ramps. */
    bool takeOverThreshold();

    /** Ramp length floor(fs * 0.2f); the threshold jumps to its target. */
    void setThresholdRampRate (float fs);

    SettlingRamp threshold;   // audio thread
    std::atomic<float> requestedThreshold;
    int thresholdRampLength;
};
