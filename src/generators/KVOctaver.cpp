/*
 * Each hit moves semitones by one notch and writes the matching ratio to the instrument's
 * pitchFactor2: up by glideStep while engaged, down by 0.01 afterwards.
 */
#include "generators/KVOctaver.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"

#include <algorithm>

bool KVOctaver::onHit()
{
    bool finished = false;
    if (engaged && semitones < 12.0)
    {
        semitones += glideStep;
        if (instrument != nullptr)
            instrument->pitchFactor2 = KVEngineRoad::pitchRatio (semitones);
    }
    else if (! engaged && semitones > 0.0)
    {
        // c keeps the value before clamping: from 0.005 it is -0.005, so semitones becomes 0 and
        // the clock finishes.
        const double c = semitones - 0.01;
        semitones = std::max (0.0, c);
        if (instrument != nullptr)
            instrument->pitchFactor2 = KVEngineRoad::pitchRatio (semitones);
        finished = c < 0.0;
    }
    hitIndex += 1.0;
    return finished;
}

void KVOctaver::turnOff()
{
    on = false;
    engaged = false;
    semitones = 0.0;
    if (instrument != nullptr)
        instrument->pitchFactor2 = 1.0f;
}
