/*
 * A one-shot delay on the clock that clears its parameter when turned off.
 */
#include "generators/KVAutoModWheelV1.h"
#include "plugin/KVPluginExtAPI.h"

bool KVAutoModWheelV1::tick()
{
    if (! on)
        return false;
    // Unlike KVClock::tick, the threshold leaves out hitIndex and hitOffset.
    const bool finished = isDue (start + step * multiplier) && onHit();
    advance();
    return finished;
}

void KVAutoModWheelV1::turnOff()
{
    on = false;
    if (api != nullptr)
        api->setParameterFromAudio (17, 0.0f);
}
