/*
 * Clips samples to plus and minus a threshold that may be gliding. When takeOverThreshold returns
 * false, the whole block is clipped at the target value in vector calls; otherwise the threshold
 * advances sample by sample.
 */
#include "amp/graph/CMHKModel.h"
#include "amp/graph/GainHelperV2.h"

#include <algorithm>

CMHKModel::CMHKModel (float thresholdDb) : KVAmpCompressorBasic (dbToGain (thresholdDb), 8820) {}

void CMHKModel::process (int n, float* x)
{
    if (! takeOverThreshold())
    {
        const float t = threshold.getTargetValue();
        juce::FloatVectorOperations::clip (x, x, -t, t, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float t = threshold.getNextValue();
        x[i] = std::clamp (x[i], -t, t);
    }
}

void CMHKModel::process (int n, float* const* ch)
{
    if (! takeOverThreshold())
    {
        const float t = threshold.getTargetValue();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clip (ch[c], ch[c], -t, t, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // Stepped once per pair of samples, so both channels meet the same limit.
        const float t = threshold.getNextValue();
        ch[0][i] = std::clamp (ch[0][i], -t, t);
        ch[1][i] = std::clamp (ch[1][i], -t, t);
    }
}
