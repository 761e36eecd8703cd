/*
 * Keeps the requested limit in an atomic, apart from the ramp that follows it. setThreshold only
 * stores the linear value; takeOverThreshold or setThresholdRampRate later passes it to the ramp.
 */
#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/GainHelperV2.h"

#include <cmath>

KVAmpCompressorBasic::KVAmpCompressorBasic (float thresholdLinear, int rampLength)
    : threshold (thresholdLinear, rampLength), requestedThreshold (thresholdLinear), thresholdRampLength (rampLength)
{
}

void KVAmpCompressorBasic::reset()
{
    threshold.reset();
    inputGain.reset();
    outputGain.reset();
    AmpProcessor::reset();
}

void KVAmpCompressorBasic::setThreshold (float dB)
{
    requestedThreshold = dbToGain (dB);
}

void KVAmpCompressorBasic::setLevel (KVAmpGain& gain, float dB)
{
    // levelDb keeps the dB value as given, even where the linear target becomes 0.
    gain.levelDb = dB;
    gain.setTargetValue (dbToGain (dB));
}

bool KVAmpCompressorBasic::takeOverThreshold()
{
    threshold.setTargetValue (requestedThreshold.load (std::memory_order_relaxed));
    return threshold.isSmoothing();
}

void KVAmpCompressorBasic::setThresholdRampRate (float fs)
{
    // At 48000 this gives 9600 steps.
    thresholdRampLength = (int) std::floor ((double) fs * (double) 0.2f);
    threshold.reset (thresholdRampLength);
    threshold.setCurrentAndTargetValue (requestedThreshold.load());
}
