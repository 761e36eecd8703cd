#pragma once

#include <cstdint>

/** The envelope of one voice: copied from the group's defaults, adjusted by
    the configurator, then completed by KVVoice::prepare (coefficients and
    frame counts). Times in seconds, levels in dB. */
struct KVEnvelopeConfig
{
    /** The stage that configLiveVoiceEnvelope changes on a sounding voice. */
    enum EnvType { attackStage = 0, decayStage = 1, sustainStage = 2, releaseStage = 3 };
    enum CurveType { exponential = 0, quadratic = 1, linear = 2, hyperbolic = 3 };

    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float sustainGain = 0.0f;
    float releaseCoef = 0.0f;
    float shortReleaseCoef = 0.0f;
    float attackTime = 0.001f;
    float decayTime = 0.02f;
    float sustainLevel = 0.0f;
    float releaseTime = 0.1f;
    float shortReleaseTime = 0.05f;
    uint64_t holdCounter = 0;
    uint64_t holdFrames = 0;
    float holdTime = 0.0f;
    bool holdPedal = false;
    int32_t curve = exponential;
    uint64_t attackFrames = 1;
    uint64_t releaseFrames = 1;
    uint64_t shortReleaseFrames = 1;
    float curveShape = 2.0f;
};
