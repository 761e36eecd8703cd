#pragma once

#include "fx/CfAttRelEnvelope.h"
#include "fx/AttRelEnvelopeV1.h"
#include "fx/CompHistory.h"
#include "fx/EnvelopeDetectorV1.h"
#include "fx/PeakAttRelEnvelope.h"

#include <atomic>
#include <vector>

/** The compressor's gain computer: a stereo-linked feed-forward detector
    (peak or RMS), a static curve read from a gain table, a gain smoother
    whose release is set or follows the programme, and a make-up or automatic
    gain. Detection and gain run in double precision.

    The parameter thread writes times, switches and gains as plain values;
    the gain table is handed over by KVCompressorV1. */
class CompCore : public CompHistory
{
public:
    CompCore();

    /** One frame: x is the sample magnitude (peak variants) or the squared
        sample (RMS variants); returns the gain, rounded to float. Audio thread. */
    double processAutoRelPeak (double x);
    double processAutoRelRms (double x);
    double processManualRelPeak (double x);
    double processManualRelRms (double x);

    /** Every follower takes the rate; the times stay. */
    void setCoreSampleRate (float rate);

    /** Points the computer at a gain table (audio thread, at block start). */
    void useTable (const std::vector<double>* values, double start, double step, double inverseStep);

    double getSmoothedGain() const { return smoothedGain; }
    double getLevel() const { return level; }
    const CfAttRelEnvelope& getManualSmoother() const { return manualSmoother; }
    const CfAttRelEnvelope& getAutoSmoother() const { return autoSmoother; }

protected:
    double staticGain (double levelDb) const;
    double peakLevel (double x);
    double rmsLevel (double x);
    void autoRelease (double x);
    double smoothAndGain (double g, const CfAttRelEnvelope& smoother, double x);
    static double toDb (double linear);

    // The current gain table (owned by KVCompressorV1); audio thread only.
    const std::vector<double>* table = nullptr;
    double tableFloor = -60.0, tableStep = 0.05, tableInverseStep = 20.0;

    double smoothedGain = 1.0;                   // audio thread only
    std::atomic<double> makeupGain { 1.0 };
    CfAttRelEnvelope manualSmoother;
    PeakAttRelEnvelope peakDetector;
    AttRelEnvelopeV1 rmsAverager;
    double level = 0.0, meanSquare = 0.0;         // audio thread only
    double fastLevel = 1e-6, slowLevel = 1e-6;    // audio thread only
    EnvelopeDetectorV1 autoReleaseFollower;
    CfAttRelEnvelope autoSmoother;
    const float autoReleaseScale = 2000.0f;
    AutoGainEnvelope autoGainFollower;
    std::atomic<double> autoGainOffset { 1.0 };
    double autoGainAverage = 1.0;                 // audio thread only
    std::atomic<float> ratio { 4.0f };
    std::atomic<float> threshold { -18.0f };
    std::atomic<float> kneeAmount { 0.0f };
    std::atomic<float> attackTime { 1.0f };
    std::atomic<float> releaseTime { 10.0f };
    float makeupDb = 1.0f;
    std::atomic<bool> softKnee { false }, rmsDetection { false }, autoGain { false }, autoReleaseOn { false };
    float detectorAttack = 0.1f, detectorRelease = 1.0f;
    float sampleRate = 44100.0f;
};
