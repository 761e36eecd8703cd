#include "generators/KVAutoModWheelV1.h"
#include "plugin/KVPluginExtAPI.h"

bool KVAutoModWheelV1::tick()
{
    if (! on)
        return false;
    if (increment != nullptr)
        position += *increment;
    if (position - start >= step * multiplier)
        return onHit();
    return false;
}

void KVAutoModWheelV1::turnOff()
{
    on = false;
    if (api != nullptr)
        api->setParameterFromAudio (17, 0.0f);
}
