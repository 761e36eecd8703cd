/*
 * Applies the compressor's gain to audio blocks and hands changed curves to the audio thread
 * without making it wait or free memory. A setter that alters the curve builds a whole new table
 * and leaves it in pending; process picks it up at the start of a block and parks the old one in
 * replaced, where the next storePending collects and frees it. The other settings are stored and
 * passed straight to the detectors and smoothers.
 */
#include "fx/KVCompressorV1.h"

#include <cmath>

KVCompressorV1::KVCompressorV1()
{
    curve.addPoint (curveMin, curveMin);
    curve.addPoint (threshold.load(), threshold.load());
    // The curve holds input and output in dB: equal up to the threshold, then rising by 1 / ratio.
    // With threshold -20 and ratio 4, an input of 0 dB gives -20 + 5 = -15 dB.
    curve.addPoint (0.0f, threshold.load() - threshold.load() / ratio.load());
    curve.updatePivotPoints();
    storePending (curve.genLKTable());
    autoMakeupGain = autoMakeupFor (threshold.load(), ratio.load());
}

double KVCompressorV1::autoMakeupFor (float t, float r)
{
    // Threshold -20 and ratio 4 give 25 / 3 = 8.33 dB, a factor of 2.61.
    const double db = -((double) t + (double) t / r) / 3.0;
    return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}

void KVCompressorV1::storePending (std::unique_ptr<LKTable> table)
{
    // Declared outside the locked block, so their destructors run after the unlock and the audio
    // thread's try_lock is refused only for the length of three moves. A pending table that was
    // never taken over is dropped for the newer one.
    std::unique_ptr<LKTable> oldPending, oldReplaced;
    {
        const std::lock_guard<FxRecursiveMutex> lock (kneeLock);
        oldPending = std::move (pending);
        oldReplaced = std::move (replaced);
        pending = std::move (table);
    }
    // Freed here, outside the lock.
}

void KVCompressorV1::takeOverTable()
{
    std::unique_lock<FxRecursiveMutex> lock (kneeLock, std::try_to_lock);
    // While replaced is still occupied the swap has to wait, since moving into it would free a
    // table on the audio thread.
    if (! lock.owns_lock() || pending == nullptr || replaced != nullptr)
        return;   // next block
    replaced = std::move (current);
    current = std::move (pending);
    // Still under the lock: until this call the old table's values are in use, and storePending
    // could otherwise free them.
    useTable (&current->values, current->start, current->step, current->invStep);
}

// Gives the newest curve, even before the audio thread has taken it over. The copy is made under
// the lock because either table may move or be freed once it is released.
LKTable KVCompressorV1::copyNextTable()
{
    const std::lock_guard<FxRecursiveMutex> lock (kneeLock);
    if (pending != nullptr)
        return *pending;
    return current != nullptr ? *current : LKTable();
}

void KVCompressorV1::rebuildCurve()
{
    std::unique_ptr<LKTable> table;
    {
        // Keeps two setters on different threads from editing the shared curve at once. It is not
        // the lock that the audio thread tries, so building a table here never makes it skip a
        // takeover.
        const std::lock_guard<std::mutex> edit (curveEdit);
        const float t = threshold.load(), r = ratio.load();
        curve.getGenerator().setKneeFactor (kneeAmount.load());
        curve.getPoint (1) = { t, t };
        curve.getPoint (2) = { 0.0f, t - t / r };
        curve.updatePivotPoints();
        table = curve.genLKTable();
    }
    storePending (std::move (table));
}

void KVCompressorV1::setThreshold (float db)
{
    if (changeThreshold (db))
        rebuildCurve();
}

void KVCompressorV1::setRatio (float r)
{
    if (changeRatio (r))
        rebuildCurve();
}

void KVCompressorV1::setSoftKnee (bool on)
{
    if (changeSoftKnee (on))
        rebuildCurve();
}

// The change methods store the values and return true when the table no longer matches them;
// rebuilding is left to the caller, so several changes can share one rebuildCurve.
bool KVCompressorV1::changeThreshold (float db)
{
    if (std::abs (db - threshold.load()) <= 0.01f)
        return false;
    changeCurve (db, ratio.load());
    return true;
}

bool KVCompressorV1::changeRatio (float r)
{
    // The ratio is a divisor in the curve and in both gain formulas, so zero and negative values
    // are refused.
    if (std::abs (r - ratio.load()) <= 0.01f || r <= 0.0f)
        return false;
    changeCurve (threshold.load(), r);
    return true;
}

void KVCompressorV1::changeCurve (float t, float r)
{
    threshold = t;
    ratio = r;
    // Threshold -20 and ratio 4 give 0.75 * -20 * 0.5 = -7.5.
    autoGainOffset = (1.0 - 1.0 / r) * t * 0.5;
    autoMakeupGain = autoMakeupFor (t, r);
}

bool KVCompressorV1::changeSoftKnee (bool on)
{
    if (on == softKnee.load())
        return false;
    softKnee = on;
    kneeAmount = on ? 0.5f : 0.0f;
    return true;
}

void KVCompressorV1::setAttackTime (float ms)
{
    attackTime = ms;
    manualSmoother.setAttack (ms);
    autoSmoother.setAttack (ms);
}

void KVCompressorV1::setReleaseTime (float ms)
{
    releaseTime = ms;
    // Unlike the attack, the release goes to the manual smoother only.
    manualSmoother.setRelease (ms);
}

void KVCompressorV1::setMakeupDb (float db)
{
    makeupDb = db;
    // A setting of -100 dB or less mutes the output; 6 dB gives a factor of 1.995.
    makeupGain = db > -100.0f ? (double) std::pow (10.0f, 0.05f * db) : 0.0;
}

void KVCompressorV1::setDetectorAttack (float ms)
{
    detectorAttack = ms;
    peakDetector.setAttack (ms);
    rmsAverager.setAttack (ms);
}

void KVCompressorV1::setDetectorRelease (float ms)
{
    detectorRelease = ms;
    peakDetector.setRelease (ms);
    rmsAverager.setRelease (ms);
}

void KVCompressorV1::processFrames (float* left, float* right, int n)
{
    // Read once per call, so the detection mode cannot change between the frames of a piece.
    const bool rms = rmsDetection.load (std::memory_order_relaxed);
    const bool automatic = autoReleaseOn.load (std::memory_order_relaxed);
    auto gainFor = [this, rms, automatic] (double x)
    {
        if (automatic)
            return rms ? processAutoRelRms (x) : processAutoRelPeak (x);
        return rms ? processManualRelRms (x) : processManualRelPeak (x);
    };

    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        const float r = right != nullptr ? right[i] : 0.0f;
        // In stereo the louder channel drives one gain for both, which keeps the balance between
        // them. For 0.5 and -0.8 the detector gets 0.8 in peak mode and the square, 0.64, in RMS
        // mode.
        double x;
        if (right == nullptr)
            x = std::abs (l);
        else if (rms)
            x = std::abs (r) < std::abs (l) ? (double) (l * l) : (double) (r * r);
        else
            x = std::max (std::abs (l), std::abs (r));
        const double g = gainFor (x);
        left[i] = (float) (l * g);
        if (right != nullptr)
            right[i] = (float) (r * g);
        gains[(size_t) i] = (float) smoothedGain;
        inputFrames[(size_t) i] = right != nullptr ? std::make_pair (std::abs (l), std::abs (r)) : std::make_pair (l, 0.0f);
        outputFrames[(size_t) i] = { left[i], right != nullptr ? right[i] : 0.0f };
    }
}

void KVCompressorV1::process (juce::dsp::AudioBlock<float>& block)
{
    takeOverTable();
    const int channels = (int) std::min<size_t> (2, block.getNumChannels());
    const int total = (int) block.getNumSamples();
    if (channels < 1 || total <= 0)
        return;
    // Pieces no longer than the meter vectors, so that nothing grows here.
    const int piece = (int) inputFrames.size();
    // With vectors of 512 frames, a block of 1200 runs as 512, 512 and 176. The history is updated
    // inside the loop because the next piece overwrites the vectors.
    for (int start = 0; start < total; start += piece)
    {
        const int n = std::min (piece, total - start);
        float* left = block.getChannelPointer (0) + start;
        float* right = channels == 2 ? block.getChannelPointer (1) + start : nullptr;
        processFrames (left, right, n);
        if (historyWanted.load())
            channels == 2 ? updateHistoryStereo (n) : updateHistoryMono (n);
    }
}
