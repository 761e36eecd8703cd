#pragma once

#include "fx/KVGRHistory.h"
#include "fx/KVWaveHistory.h"

#include <atomic>
#include <utility>
#include <vector>

/** The compressor page's meters: the deepest gain and the input and output
    peaks of every 588 frames (75 values a second at 44100 Hz). The
    compressor fills the three block vectors; updateHistory folds them in. */
class CompHistory
{
public:
    static constexpr int framesPerBlock = 512;

    CompHistory();

    /** Audio thread: folds the first n frames of the block vectors in. */
    void updateHistoryStereo (int n) { updateHistory (n, 2); }
    void updateHistoryMono (int n) { updateHistory (n, 1); }

    /** Grows the block vectors to n frames (allocates: only before the audio
        thread uses them, or for a block longer than any before). */
    void ensureBlockSize (int n);

    std::atomic<bool> historyWanted { false };   // written by the page, read by the audio thread

    KVGRHistory gainReduction { 44100.0f, 75.0f };
    KVWaveHistory inputLeft { 44100.0f, 75.0f, -70.0f, 0.00031622776f };
    KVWaveHistory inputRight { 44100.0f, 75.0f, -70.0f, 0.00031622776f };
    KVWaveHistory outputLeft { 44100.0f, 75.0f, -70.0f, 0.00031622776f };
    KVWaveHistory outputRight { 44100.0f, 75.0f, -70.0f, 0.00031622776f };

    // Audio thread only: the block the compressor just processed.
    std::vector<std::pair<float, float>> inputFrames;
    std::vector<std::pair<float, float>> outputFrames;
    std::vector<float> gains;

    /** Channels of the last update (the page reads the right rings only for 2). */
    std::atomic<int> lastChannelCount { 1 };

private:
    void updateHistory (int n, int channels);

    std::vector<int> positions;
};
