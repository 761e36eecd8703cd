#pragma once

#include "generators/KVClock.h"

class KVPluginExtAPI;

/** Ends a riff note's vibrato: fires once, step x multiplier quarters after
    it was turned on, and returns the vibrato wheel (parameter 17) to 0
    whenever it leaves the running list. Audio thread. */
class KVAutoModWheelV1 final : public KVClock
{
public:
    explicit KVAutoModWheelV1 (KVPluginExtAPI* pluginApi) : api (pluginApi) {}

    bool tick() override;
    void turnOff() override;

    KVPluginExtAPI* api;

protected:
    bool onHit() override { return true; }
};
