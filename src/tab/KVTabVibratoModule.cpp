#include "tab/KVTabVibratoModule.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabVibratoModule::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    const int n = (int) (hitIndex - 1.0);   // the hit being played (counted from 1)
    if (n % 8 == 0)
    {
        const int r = n % 200;
        const int triangle = r <= 100 ? r : 200 - r;
        player.setParameter (17, (float) triangle * (wide ? 0.01f : 0.0074f));
    }
    return false;
}
