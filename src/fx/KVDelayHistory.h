#pragma once

#include "fx/KVWaveHistory.h"
#include "fx/KVWaveSend.h"

/** The delay page's meters: input, delay output (with the send gain at its
    peak) and reverb send, one value every 882 frames (50 a second at
    44100 Hz). Filled frame by frame on the audio thread. */
class KVDelayHistory
{
public:
    KVDelayHistory() = default;

    /** Audio thread: one stereo frame. */
    void updateHistoryStereo (float inLeft, float inRight, float outLeft, float outRight,
                              float sendLeft, float sendRight, float gain);

    /** Audio thread: one mono frame (input, delay out, reverb send). */
    void updateHistoryMono (float in, float out, float send, float gain);

    KVWaveHistory inputLeft { 44100.0f, 50.0f, -200.0f, 0.0f };
    KVWaveHistory inputRight { 44100.0f, 50.0f, -200.0f, 0.0f };
    KVWaveSend delayOutLeft { 44100.0f, 50.0f };
    KVWaveSend delayOutRight { 44100.0f, 50.0f };
    KVWaveHistory reverbSendLeft { 44100.0f, 50.0f, -200.0f, 0.0f };
    KVWaveHistory reverbSendRight { 44100.0f, 50.0f, -200.0f, 0.0f };

private:
    /** Counts the frame on the first ring; true when a group completes. */
    bool countFrame();
};
