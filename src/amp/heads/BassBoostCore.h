#pragma once

#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/CircularBufferMono.h"
#include "amp/graph/CircularBufferStereo.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVOverSamplingProcessor.h"

/** The saturating core of a bass-boost branch: a 0.5 ms delay, then the
    signal driven hard (about +45 dB) into a soft clipper at four times the
    rate, then a fixed output level that knobs may move through the wrap. */
class BassBoostCore : public AmpProcessor
{
public:
    /** The trailing arguments are not used. */
    explicit BassBoostCore (float outputDb, float = 0.0f, float = 0.0f);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    void reset() override;

    KVAmpCompressorWrap& getWrap() { return wrap; }
    AlgebraicClipModel& getModel() { return static_cast<AlgebraicClipModel&> (wrap.getModel()); }
    int getDelaySamples() const { return stereoDelay.getRequestedSamples(); }

    static constexpr float delaySeconds = 0.0005f;

private:
    CircularBufferStereo stereoDelay { 44100.0f, delaySeconds };
    CircularBufferMono monoDelay { 44100.0f, delaySeconds };
    KVAmpCompressorWrap wrap;
    KVOverSamplingProcessor oversampling;
};
