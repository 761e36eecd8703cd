#include "tab/KVTabModuleDriver.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabModuleDriver::onHit()
{
    return player.tickModules();
}
