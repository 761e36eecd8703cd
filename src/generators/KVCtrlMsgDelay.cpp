/*
 * Each hit takes one of three routes, an action code of 0 or more before a message or an event,
 * and ends the clock by returning true.
 */
#include "generators/KVCtrlMsgDelay.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"

bool KVCtrlMsgDelay::onHit()
{
    if (actionCode >= 0)
    {
        if (instrument != nullptr && instrument->controlModule != nullptr)
            instrument->controlModule->delayedAction();
        return true;
    }

    if (holdsMessage)
        KVEngineRoad::sendCtrlMsg (instrument, message);
    else
        KVEngineRoad::sendMidiEvent (instrument, event);
    return true;
}
