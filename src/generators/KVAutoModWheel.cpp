/*
 * Sweeps the instrument's pitch ratio along a triangle as clock hits arrive, and puts it back to 1
 * when turned off.
 */
#include "generators/KVAutoModWheel.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"

#include <algorithm>

bool KVAutoModWheel::onHit()
{
    const int i = (int) hitIndex;
    // A period below 2 would make half zero and the division below invalid.
    if (period >= 2)
    {
        // With period 200, hits 40 and 160 both give 40 / 100 = 0.4.
        const int r = i % period;
        const int half = period / 2;
        const double d = std::clamp ((double) (r > half ? period - r : r) / half, 0.0, 1.0);
        if (i % 8 == 0 && instrument != nullptr)
            instrument->pitchFactor1 = KVEngineRoad::pitchRatio (d * depth * amount);
    }
    hitIndex += 1.0;
    return false;
}

void KVAutoModWheel::turnOff()
{
    on = false;
    if (instrument != nullptr)
        instrument->pitchFactor1 = 1.0f;
}
