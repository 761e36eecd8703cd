/*
 * Collects audio for the EQ display on one side and turns it into smoothed curves on the other.
 * updateHistory feeds the meters and pushes samples into an accumulator, which hands full frames
 * to a queue; getHistoryData takes them out through takeFrame. The queues are the link between the
 * two sides, while displayLock keeps reading apart from a rate change. A new rate has to reach the
 * interpolator first, because the accumulators and the work buffer take their size from it.
 */
#include "fx/KVEQHistory.h"

KVEQHistory::KVEQHistory()
{
    riseFollower.setTc (0.01);
    fallFollower.setTc (0.2);
    preSmoothed.assign ((size_t) numPoints, 0.0);
    postSmoothed.assign ((size_t) numPoints, 0.0);
    currentFrame.assign ((size_t) numPoints, 0.0);
    // Sized for the largest FFT, so a rate change can keep the queues; they must exist before
    // rebuildAccumulators, which clears them.
    preQueue = std::make_unique<FFTBuffer> (queueCapacity, largestFFTSize, 0.0);
    postQueue = std::make_unique<FFTBuffer> (queueCapacity, largestFFTSize, 0.0);
    rebuildAccumulators();
}

void KVEQHistory::rebuildAccumulators()
{
    const int size = interpolator.getFFTSize();
    const float rate = interpolator.getSampleRate();
    preAccumulator = std::make_unique<FrameAccumulator> (size, frameRate, rate);
    postAccumulator = std::make_unique<FrameAccumulator> (size, frameRate, rate);
    preQueue->clear();
    postQueue->clear();
    // Twice the FFT size: takeFrame puts samples in the first half and leaves the rest zero.
    work.assign ((size_t) (2 * size), 0.0f);
}

void KVEQHistory::setHistorySampleRate (float rate)
{
    const std::lock_guard<std::mutex> lock (displayLock);
    if (interpolator.getSampleRate() != rate)
    {
        interpolator.setSampleRate (rate);
        interpolator.reInit();
    }
    rebuildAccumulators();
    riseFollower.setSampleRate (rate);
    fallFollower.setSampleRate (rate);
}

void KVEQHistory::feedMeters (const juce::dsp::AudioBlock<float>& block)
{
    const int channels = (int) block.getNumChannels();
    if (channels < 1 || channels > 2)
        return;
    const int n = (int) block.getNumSamples();
    const float* left = block.getChannelPointer (0);
    const float* right = channels == 2 ? block.getChannelPointer (1) : nullptr;
    // The left meter's counter paces both meters, so their values stay in step; a mono block feeds
    // the left meter alone.
    const int period = leftMeter.getFramesPerValue();
    for (int i = 0; i < n; ++i)
    {
        leftMeter.accumulate (left[i]);
        if (right != nullptr)
            rightMeter.accumulate (right[i]);
        if (++leftMeter.frameCounter < period)
            continue;
        leftMeter.frameCounter = 0;
        leftMeter.insert();
        if (right != nullptr)
            rightMeter.insert();
    }
}

void KVEQHistory::updateHistory (const juce::dsp::AudioBlock<float>& block, bool preEq)
{
    if (block.getNumChannels() == 0)
        return;
    if (metersOn && ! preEq)
        feedMeters (block);
    if (! spectrumOn)
        return;
    auto& accumulator = preEq ? *preAccumulator : *postAccumulator;
    if (accumulator.push (block.getChannelPointer (0), (int) block.getNumSamples()))
        (preEq ? preQueue : postQueue)->write (accumulator.getFrame().data(), accumulator.fftSize);
}

// Returns true once a frame was removed from the queue, even when compute fails; smoothed and out
// then keep their earlier values.
bool KVEQHistory::takeFrame (FFTBuffer& queue, std::vector<double>& smoothed, std::vector<EQHistoryData>& out)
{
    if (! queue.read (rawFrame))
        return false;
    std::fill (work.begin(), work.end(), 0.0f);
    const auto size = (size_t) interpolator.getFFTSize();
    for (size_t i = 0; i < size && i < rawFrame.size(); ++i)
        work[i] = (float) rawFrame[i];
    if (! interpolator.compute (work, currentFrame))
        return true;   // taken, but not shown: the frame held no finite spectrum

    const double rise = riseFollower.getCoeff(), fall = fallFollower.getCoeff();
    for (int k = 0; k < numPoints; ++k)
    {
        const double now = currentFrame[(size_t) k], old = smoothed[(size_t) k];
        // Rising points use the rise coefficient, others the fall one: with c at 0.25, old 0 and
        // now 8 give 2.
        const double c = now > old ? rise : fall;
        smoothed[(size_t) k] = now * c + old * (1.0 - c);
    }
    for (int k = 0; k < numPoints && k < (int) out.size(); ++k)
        out[(size_t) k].value = (float) smoothed[(size_t) k];
    return true;
}

bool KVEQHistory::getHistoryData (std::vector<EQHistoryData>& pre, std::vector<EQHistoryData>& post, int* fftLength)
{
    const std::lock_guard<std::mutex> lock (displayLock);
    if (fftLength != nullptr)
        *fftLength = interpolator.getFFTSize();
    // Both calls run before the results are combined, since a short-circuiting || would leave the
    // post queue unread whenever a pre frame came.
    const bool tookPre = takeFrame (*preQueue, preSmoothed, pre);
    const bool tookPost = takeFrame (*postQueue, postSmoothed, post);
    return tookPre || tookPost;
}
