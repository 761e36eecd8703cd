/*
 * Folds the block a compressor just processed into the meter rings, one frame at a time. The left
 * input's ring alone decides which frames close a meter value; the others insert at those same
 * frames, so the rings stay in step.
 */
#include "fx/CompHistory.h"

#include <algorithm>

CompHistory::CompHistory()
    : inputFrames ((size_t) framesPerBlock), outputFrames ((size_t) framesPerBlock), gains ((size_t) framesPerBlock)
{
    positions.reserve (64);
}

void CompHistory::ensureBlockSize (int n)
{
    if ((int) inputFrames.size() >= n)
        return;
    inputFrames.resize ((size_t) n);
    outputFrames.resize ((size_t) n);
    gains.resize ((size_t) n);
}

void CompHistory::updateHistory (int n, int channels)
{
    lastChannelCount.store (channels);
    // The three block vectors grow together, so the size of one bounds the reads from all.
    n = std::min (n, (int) inputFrames.size());
    inputLeft.checkAndInsert (n, positions);
    size_t next = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto& in = inputFrames[(size_t) i];
        const auto& out = outputFrames[(size_t) i];
        inputLeft.accumulate (in.first);
        outputLeft.accumulate (out.first);
        if (channels == 2)
        {
            inputRight.accumulate (in.second);
            outputRight.accumulate (out.second);
        }
        gainReduction.accumulate (gains[(size_t) i]);

        // The positions must ascend, as next only moves forward. Accumulating first makes frame i
        // part of the value it closes.
        if (next < positions.size() && positions[next] == i)
        {
            ++next;
            inputLeft.insert();
            if (channels == 2)
                inputRight.insert();
            outputLeft.insert();
            if (channels == 2)
                outputRight.insert();
            gainReduction.insert();
        }
    }
}
