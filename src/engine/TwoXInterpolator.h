#pragma once

#include "engine/AllPassSection.h"
#include "engine/SRC.h"

#include <vector>

/** Doubles the rate with a polyphase half-band IIR: two branches of all-pass
    sections, one output from each per input frame. An odd output request
    keeps the second branch's last value for the next call. */
class TwoXInterpolator final : public SRC
{
public:
    TwoXInterpolator();

    void interpolate (const float* in, int numIn, float* out, int numOut) override;
    void interpolate (const float** in, int numIn, float** out, int numOut) override;
    int getExpectedInputNumber (int numOut) const override;

    static const std::vector<float> coefficients_[2];   // path A, path B

private:
    void runChannel (int channel, const float* in, int numIn, float* out, int numOut, int pendingBefore);
    static float runPath (std::vector<AllPassSection>& path, float x);

    std::vector<AllPassSection> pathA[2];
    std::vector<AllPassSection> pathB[2];
    float pending[2] = { 0.0f, 0.0f };
    int pendingCount = 0;
};
