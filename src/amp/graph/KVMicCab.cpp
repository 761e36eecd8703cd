/*
 * Feeds the cabinet's level in decibels, as a linear gain, to the audio thread: updateLevel stores
 * it in an atomic, and takeOverLevel makes it the ramp's target.
 */
#include "amp/graph/KVMicCab.h"
#include "amp/graph/GainHelperV2.h"

#include <cmath>

KVMicCab::KVMicCab (int, int) : cabinet (std::make_unique<AmpCabinet>())
{
    level.reset (levelRampLength);
    level.setCurrentAndTargetValue (0.0f);
    updateLevel();
}

void KVMicCab::updateLevel()
{
    requestedLevel = dbToGain (cabinet->getCurrentLevelDb());
}

void KVMicCab::setSampleRate (float fs)
{
    PannedOutputChannel::setSampleRate (fs);
    cabinet->setSampleRate (fs);
    // 0.01f widened to double lies just under 0.01, so 44100 Hz gives 440 steps.
    levelRampLength = (int) std::floor ((double) fs * (double) 0.01f);
    level.reset (levelRampLength);
    level.setCurrentAndTargetValue (requestedLevel.load());
}

void KVMicCab::reset()
{
    MixableChannel::reset();
    cabinet->reset();
}

void KVMicCab::settle()
{
    reset();
    cabinet->settle();
    level.setCurrentAndTargetValue (requestedLevel.load());
}
