/*
 * Turns each input frame into two output frames by running it through two all-pass chains, path A
 * first, then path B. When a request ends between the two, path B's value waits in pending and
 * opens the next call. Callers must pass the numIn that getExpectedInputNumber gives for numOut,
 * and in must not overlap out, because output runs ahead of input.
 */
#include "engine/TwoXInterpolator.h"

const std::vector<float> TwoXInterpolator::coefficients_[2] = {
    { 0.1108f, 0.6428f },
    { 0.3651f, 0.8853f }
};

TwoXInterpolator::TwoXInterpolator()
{
    for (int ch = 0; ch < 2; ++ch)
    {
        for (float c : coefficients_[0])
            pathA[ch].push_back ({ 0.0f, 0.0f, c });
        for (float c : coefficients_[1])
            pathB[ch].push_back ({ 0.0f, 0.0f, c });
    }
}

float TwoXInterpolator::runPath (std::vector<AllPassSection>& path, float x)
{
    for (auto& section : path)
        x = section.process (x);
    return x;
}

void TwoXInterpolator::runChannel (int ch, const float* in, int numIn, float* out, int numOut, int pendingBefore)
{
    if (pendingBefore == 1)
    {
        *out++ = pending[ch];
        --numOut;
    }

    // What remains is 2 x numIn or one less. Five outputs with nothing pending need 3 inputs and
    // leave one value over; the next five use it plus 2 inputs.
    const bool even = numOut == 2 * numIn;
    const int paired = even ? numIn : numIn - 1;
    for (int i = 0; i < paired; ++i)
    {
        *out++ = runPath (pathA[ch], in[i]);
        *out++ = runPath (pathB[ch], in[i]);
    }

    if (! even && numIn > 0)
    {
        *out = runPath (pathA[ch], in[numIn - 1]);
        pending[ch] = runPath (pathB[ch], in[numIn - 1]);
    }
}

void TwoXInterpolator::interpolate (const float* in, int numIn, float* out, int numOut)
{
    const int before = pendingCount;
    runChannel (0, in, numIn, out, numOut, before);
    pendingCount = (numOut - before == 2 * numIn) ? 0 : 1;
}

void TwoXInterpolator::interpolate (const float** in, int numIn, float** out, int numOut)
{
    // Both channels must see the same count, so pendingCount changes only after the second has
    // run.
    const int before = pendingCount;
    runChannel (0, in[0], numIn, out[0], numOut, before);
    runChannel (1, in[1], numIn, out[1], numOut, before);
    pendingCount = (numOut - before == 2 * numIn) ? 0 : 1;
}

int TwoXInterpolator::getExpectedInputNumber (int numOut) const
{
    const int m = numOut - pendingCount;
    return m / 2 + m % 2;
}
