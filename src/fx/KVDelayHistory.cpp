/*
 * Feeds the delay meters frame by frame: the rings of the mono or stereo path gather each frame,
 * and all of them store a value when the counter of inputLeft completes a group.
 */
#include "fx/KVDelayHistory.h"

bool KVDelayHistory::countFrame()
{
    // With 882 frames per value, 881 calls return false and the 882nd starts the count again. The
    // callers accumulate first, so that last frame belongs to its own group.
    if (inputLeft.frameCounter + 1 < inputLeft.getFramesPerValue())
    {
        ++inputLeft.frameCounter;
        return false;
    }
    inputLeft.frameCounter = 0;
    return true;
}

void KVDelayHistory::updateHistoryStereo (float inLeft, float inRight, float outLeft, float outRight,
                                          float sendLeft, float sendRight, float gain)
{
    inputLeft.accumulate (inLeft);
    inputRight.accumulate (inRight);
    delayOutLeft.accumulate (outLeft, gain);
    delayOutRight.accumulate (outRight, gain);
    reverbSendLeft.accumulate (sendLeft);
    reverbSendRight.accumulate (sendRight);
    if (! countFrame())
        return;
    inputLeft.insert();
    inputRight.insert();
    delayOutLeft.insert();
    delayOutRight.insert();
    reverbSendLeft.insert();
    reverbSendRight.insert();
}

void KVDelayHistory::updateHistoryMono (float in, float out, float send, float gain)
{
    inputLeft.accumulate (in);
    delayOutLeft.accumulate (out, gain);
    reverbSendLeft.accumulate (send);
    if (! countFrame())
        return;
    inputLeft.insert();
    delayOutLeft.insert();
    reverbSendLeft.insert();
}
