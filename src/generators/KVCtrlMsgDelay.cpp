#include "generators/KVCtrlMsgDelay.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"

bool KVCtrlMsgDelay::onHit()
{
    if (! msg.resolved && instrument->controlModule != nullptr)
        instrument->controlModule->processCtrlMsg (msg);
    instrument->convertMessageToMidi (msg);
    instrument->audioModule.configVoices (msg);
    return true;
}
