#include "tab/KVTabModuleDriver.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabModuleDriver::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    return player.tickModules();
}
