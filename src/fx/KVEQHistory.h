#pragma once

#include "fx/EnvelopeDetectorV1.h"
#include "fx/FFTBuffer.h"
#include "fx/FFTResultInterpolator.h"
#include "fx/FrameAccumulator.h"
#include "fx/KVWaveHistory.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include <memory>
#include <mutex>
#include <vector>

/** One point of the EQ display: its position (kept by the owner) and value. */
struct EQHistoryData
{
    float position = 0.0f;
    float value = 0.0f;
};

/** The EQ display's spectra before and after the EQ, and its output meters.

    The audio thread only collects frames: fifteen times a second per side
    the FFT size samples that end at the hop point are copied into a
    lock-free queue. The display's timer turns each frame into magnitudes on
    the 501-point grid (window, FFT, spline) and smooths them over time, so
    the audio thread never allocates and a numeric fault in the signal only
    costs the display a frame. */
class KVEQHistory
{
public:
    static constexpr int numPoints = 501;
    static constexpr int queueCapacity = 32;
    static constexpr int largestFFTSize = 8192;

    KVEQHistory();
    virtual ~KVEQHistory() = default;

    /** Audio thread: the block entering (preEq) or leaving the EQ. */
    void updateHistory (const juce::dsp::AudioBlock<float>& block, bool preEq);

    /** Message thread: at most one frame per side into the first 501 values
        of each vector (which must hold that many); true when any was taken.
        fftLength, when given, receives the FFT size those frames were made
        with, read under the same lock as a rate change. */
    bool getHistoryData (std::vector<EQHistoryData>& pre, std::vector<EQHistoryData>& post, int* fftLength = nullptr);

    /** While no block is processed: FFT, hop and smoothing for a new rate. */
    void setHistorySampleRate (float rate);

    const FFTResultInterpolator& getInterpolator() const { return interpolator; }
    const FrameAccumulator& getAccumulator (bool preEq) const { return preEq ? *preAccumulator : *postAccumulator; }
    int getNumFramesWaiting (bool preEq) const { return (preEq ? preQueue : postQueue)->getNumWaiting(); }
    double getRiseCoefficient() const { return riseFollower.getCoeff(); }
    double getFallCoefficient() const { return fallFollower.getCoeff(); }

    const float meterRate = 50.0f;
    std::atomic<bool> metersOn { true };     // read by the audio thread
    std::atomic<bool> spectrumOn { true };
    const float frameRate = 15.0f;

    KVWaveHistory leftMeter { 44100.0f, 50.0f, -70.0f, 0.000316f };
    KVWaveHistory rightMeter { 44100.0f, 50.0f, -70.0f, 0.000316f };

private:
    void feedMeters (const juce::dsp::AudioBlock<float>& block);
    void rebuildAccumulators();
    bool takeFrame (FFTBuffer& queue, std::vector<double>& smoothed, std::vector<EQHistoryData>& out);

    FFTResultInterpolator interpolator { 44100.0f, numPoints };
    std::unique_ptr<FrameAccumulator> preAccumulator, postAccumulator;
    std::unique_ptr<FFTBuffer> preQueue, postQueue;      // raw frames, audio thread to display; built once
    std::mutex displayLock;                              // the display's reading against a rate change
    std::vector<double> preSmoothed, postSmoothed;       // display thread only
    EnvelopeDetectorV1 riseFollower, fallFollower;
    std::vector<double> rawFrame, currentFrame;          // display thread only
    std::vector<float> work;                             // display thread only
};
