#pragma once

#include "amp/graph/PathGenerator.h"
#include "fx/CompCore.h"
#include "fx/FxRecursiveMutex.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <mutex>

/** The effects rack's compressor: the gain computer with its curve and the
    hand-over of gain tables.

    A curve change (threshold, ratio, knee) builds a new table on the
    parameter thread and stores it as pending under the knee lock; the audio
    thread takes it over at its next block with a try-lock. The table it
    replaces is kept until the parameter side frees it, so the audio thread
    never frees memory. */
class KVCompressorV1 : public CompCore
{
public:
    static constexpr float curveMin = -60.0f;
    static constexpr float curveMax = 0.0f;
    static constexpr float tableStep = 0.05f;

    KVCompressorV1();

    void setSampleRate (float rate) { setCoreSampleRate (rate); }

    /** Audio thread: one or two channels in place. */
    void process (juce::dsp::AudioBlock<float>& block);

    // Parameter thread.
    void setAttackTime (float ms);
    void setReleaseTime (float ms);
    void setSoftKnee (bool on);
    void setThreshold (float db);
    void setRatio (float r);
    void setRmsDetection (bool on) { rmsDetection = on; }
    void setAutoGain (bool on) { autoGain = on; }
    void setAutoRelease (bool on) { autoReleaseOn = on; }
    void setMakeupDb (float db);
    void setDetectorAttack (float ms);
    void setDetectorRelease (float ms);

    /** The curve's values only, at once: true when the curve changed and its
        table must be rebuilt (rebuildCurve, on a thread that may allocate). */
    bool changeThreshold (float db);
    bool changeRatio (float r);
    bool changeSoftKnee (bool on);
    /** The curve from threshold, ratio and knee, then a new pending table.
        Allocates: never on the audio thread. */
    void rebuildCurve();

    float getThreshold() const { return threshold.load(); }
    float getRatio() const { return ratio.load(); }
    double getMakeupGain() const { return makeupGain.load(); }
    double getAutoGainOffset() const { return autoGainOffset.load(); }
    /** The level a threshold and ratio take off a loud signal, as a linear
        factor: dbToGain (-(T + T / R) / 3), kept with every curve change
        (threshold -18 dB, ratio 2: +9 dB). The gain computer does not apply
        it; its automatic gain follows the measured reduction instead. */
    double getAutoMakeupGain() const { return autoMakeupGain.load(); }

    /** The compressor page's transfer curve, read under the curve's own lock. */
    std::vector<CurvePath> copyCurvePath() const { return curve.getGenerator().copyPath(); }

    /** A copy of the table the next block will use (pending, else current). */
    LKTable copyNextTable();

private:
    /** A new threshold and ratio (their values; the table follows). */
    void changeCurve (float threshold, float ratio);
    static double autoMakeupFor (float threshold, float ratio);
    void storePending (std::unique_ptr<LKTable> table);
    void takeOverTable();
    void processFrames (float* left, float* right, int n);

    mutable PivotPointCollection curve { curveMin, curveMax, curveMin, curveMax, tableStep, 0.0f };
    std::mutex curveEdit;                      // parameter threads among themselves
    std::unique_ptr<LKTable> current;          // audio thread's
    std::unique_ptr<LKTable> pending;          // guarded by kneeLock
    std::unique_ptr<LKTable> replaced;         // guarded by kneeLock; freed by the parameter side
    FxRecursiveMutex kneeLock;
    std::atomic<double> autoMakeupGain { 1.0 };
};
