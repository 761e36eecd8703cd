/*
 * Runs an FIR filter sample by sample, with past inputs in a ring whose newest entry sits at
 * historyIndex.
 */
#include "engine/DirectForm.h"

DirectForm::DirectForm (std::vector<float> newTaps)
    : taps (std::move (newTaps)),
      history (taps.size() > 1 ? taps.size() - 1 : 0, 0.0f),
      products (history.size(), 0.0f)
{
}

void DirectForm::process (float x)
{
    const int n = (int) history.size();
    float sum = taps.empty() ? 0.0f : taps[0] * x;
    for (int k = 0; k < n; ++k)
    {
        products[(size_t) k] = taps[(size_t) k + 1] * history[(size_t) ((historyIndex + k) % n)];
        sum += products[(size_t) k];
    }
    output = sum;

    // Stepping back overwrites the oldest input; doing this before the sum would shift every tap
    // by one.
    if (n > 0)
    {
        historyIndex = historyIndex == 0 ? n - 1 : historyIndex - 1;
        history[(size_t) historyIndex] = x;
    }
}
