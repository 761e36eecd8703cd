#pragma once

/** The envelope of one voice, filled by the voice pool and the configurator
    before the voice starts. Times in seconds, levels in dB. */
struct KVEnvelopeConfig
{
    enum EnvType { attackStage = 0, decayStage = 1, sustainStage = 2, releaseStage = 3 };
    enum CurveType { exponential = 0, quadratic = 1, linear = 2, hyperbolic = 3 };

    float attackTime = 0.0f;
    float decayTime = 0.0f;
    float sustainLevel = 0.0f;
    float releaseTime = 0.1f;
    int attackCurve = linear;
    int decayCurve = exponential;
    int releaseCurve = exponential;
    float curveShape = 2.0f;
};
