/*
 * Turns one detector sample per frame into a gain: the followed level in decibels indexes the gain
 * table, the result is smoothed, and make-up or automatic gain is applied. The four process
 * variants combine peak or RMS detection with a fixed or programme-dependent release. They share
 * level and smoothedGain, so a change of variant continues from the current state. Until useTable
 * supplies a table, the static gain is 1.
 */
#include "fx/CompCore.h"

#include <algorithm>
#include <cmath>

CompCore::CompCore()
{
    manualSmoother.setAttack (0.01);
    manualSmoother.setRelease (0.1);
    peakDetector.setAttack (0.001);
    peakDetector.setRelease (0.001);
    rmsAverager.setAttack (0.001);
    rmsAverager.setRelease (0.001);
    autoReleaseFollower.setTc (50.0);
    // The smoother scales both times, storing 1 ms for attack and 5000 ms for release.
    autoSmoother.setAttack (0.25);
    autoSmoother.setRelease (2000.0);
    autoGainFollower.setTc (10000.0);
}

void CompCore::setCoreSampleRate (float rate)
{
    sampleRate = rate;
    peakDetector.setSampleRate (rate);
    rmsAverager.setSampleRate (rate);
    manualSmoother.setSampleRate (rate);
    autoGainFollower.setSampleRate (rate);
    autoReleaseFollower.setSampleRate (rate);
    autoSmoother.setSampleRate (rate);
}

void CompCore::useTable (const std::vector<double>* values, double start, double step, double inverseStep)
{
    table = values;
    tableFloor = start;
    tableStep = step;
    tableInverseStep = inverseStep;
}

double CompCore::toDb (double linear)
{
    return linear > 0.0 ? std::max (-100.0, 20.0 * std::log10 (linear)) : -100.0;
}

double CompCore::staticGain (double levelDb) const
{
    if (table == nullptr || table->size() < 2 || levelDb <= tableFloor)
        return 1.0;
    // Levels above 0 dB are read just below 0 dB, so the gain stays constant there.
    const double v = levelDb > 0.0 ? -0.001 : levelDb;
    const int last = (int) table->size() - 2;
    const int k = std::max (0, std::min (last, (int) std::floor ((v - tableFloor) * tableInverseStep)));
    const double xk = tableFloor + k * tableStep;
    const auto& t = *table;
    // Linear interpolation: with floor -60 and step 0.05, -30.02 dB gives k = 599 and xk = -30.05,
    // so entry 599 weighs 0.4 and entry 600 weighs 0.6. The weights sum to 1 only if
    // tableInverseStep is 1 / tableStep.
    return (t[(size_t) k] * (xk + tableStep - v) + t[(size_t) k + 1] * (v - xk)) * tableInverseStep;
}

double CompCore::peakLevel (double x)
{
    if (x > level)
    {
        const double a = peakDetector.attack.getCoeff();
        level = a * x + (1.0 - a) * level;
    }
    else
    {
        // Release decays towards zero, not towards x; the attack branch takes over once the level
        // falls below x.
        level *= 1.0 - peakDetector.release.getCoeff();
    }
    return toDb (level);
}

double CompCore::rmsLevel (double x)
{
    const double c = x > meanSquare ? rmsAverager.attack.getCoeff() : rmsAverager.release.getCoeff();
    meanSquare = c * x + (1.0 - c) * meanSquare;
    // The root turns the mean square back into an amplitude, so both detectors use the same
    // decibel scale.
    level = std::sqrt (meanSquare);
    return toDb (level);
}

void CompCore::autoRelease (double x)
{
    const double c = autoReleaseFollower.getCoeff();
    // fastLevel jumps to a higher x at once and decays gradually, while slowLevel lags in both
    // directions, so their ratio grows on peaks.
    fastLevel = std::max (fastLevel + (x - fastLevel) * c, x);
    slowLevel = slowLevel + (x - slowLevel) * c;
    // Both followers can decay to zero in long silence: treat that as steady.
    const double ratioFastSlow = slowLevel > 0.0 && fastLevel > 0.0 ? fastLevel / slowLevel : 1.0;
    // With a 1 ms attack, a steady ratio of 1 gives 1999 and a peak with ratio 10 gives 199, a
    // faster release.
    const double t = autoReleaseScale / ratioFastSlow - attackTime.load();
    autoSmoother.setRelease (t > 0.0 ? t : 1e-6);   // the smoother stores 2.5 t
}

double CompCore::smoothAndGain (double g, const CfAttRelEnvelope& smoother, double x)
{
    const double p = smoothedGain;
    const double c = g < p ? smoother.attack.getCoeff() : smoother.release.getCoeff();
    smoothedGain = g * c + (1.0 - c) * p;

    // Make-up stays out of smoothedGain, so getSmoothedGain reports the compression alone.
    if (! autoGain.load (std::memory_order_relaxed))
        return (float) (smoothedGain * makeupGain.load (std::memory_order_relaxed));

    const float xf = (float) x;
    double inDb = -100.0;
    if (xf > 0.0f)
    {
        const float db = 20.0f * std::log10 (xf);
        if (db > -100.0f)
            inDb = db;
    }
    const double gDb = toDb (smoothedGain) - autoGainOffset.load (std::memory_order_relaxed);
    const double a = autoGainFollower.getCoeff();
    const double next = autoGainAverage + (gDb - autoGainAverage) * a;
    // Subtracting the running average cancels lasting gain reduction. The average is raised where
    // inDb plus the correction would exceed 0 dB: inDb -6, gDb -4 and next -12 would give +2, so
    // it becomes -10 and outDb is 6.
    autoGainAverage = gDb - next + inDb > 0.0 ? inDb + gDb : next;
    const double outDb = gDb - autoGainAverage;
    return (float) (outDb > -100.0 ? std::pow (10.0, outDb / 20.0) : 0.0);
}

double CompCore::processAutoRelPeak (double x)
{
    // Must precede smoothAndGain, which reads the release coefficient this call sets for the
    // frame.
    autoRelease (x);
    return smoothAndGain (staticGain (peakLevel (x)), autoSmoother, x);
}

double CompCore::processAutoRelRms (double x)
{
    autoRelease (x);
    return smoothAndGain (staticGain (rmsLevel (x)), autoSmoother, x);
}

double CompCore::processManualRelPeak (double x)
{
    return smoothAndGain (staticGain (peakLevel (x)), manualSmoother, x);
}

double CompCore::processManualRelRms (double x)
{
    return smoothAndGain (staticGain (rmsLevel (x)), manualSmoother, x);
}
