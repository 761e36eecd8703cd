#pragma once

#include <vector>

/** Collects the samples of the next spectrum frame: the FFT size samples
    that end at each hop point, the hop being rate / frame rate samples. */
class FrameAccumulator
{
public:
    FrameAccumulator (int fftSize, float frameRate, float sampleRate);

    /** Audio thread: takes the next n samples of the first channel; true when
        a frame completed (then getFrame holds it). Never allocates. */
    bool push (const float* samples, int n);

    const std::vector<float>& getFrame() const { return buffer; }

    const int fftSize;
    const float frameRate;
    const int hop;
    int counter = 0;

private:
    std::vector<float> buffer;   // twice the FFT size, room for the transform's output
};
