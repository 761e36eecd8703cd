#include "generators/KVAutoPitchWheel.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"

#include <cmath>

KVAutoPitchWheel::KVAutoPitchWheel (const std::vector<KVBendPoint>& bendPoints, KVInstrument* inst)
    : points (bendPoints), instrument (inst)
{
    if (points.empty())
        points.push_back ({ 0.0, 0 });
}

bool KVAutoPitchWheel::shiftAt (const std::vector<KVBendPoint>& p, double u, int hit, double& semitones)
{
    if (p.empty())
    {
        semitones = 0.0;
        return true;
    }
    if (u <= p.front().position)
    {
        semitones = p.front().value * 0.5;
        return true;
    }
    if (u >= p.back().position)
    {
        semitones = p.back().value * 0.5;
        return true;
    }

    for (size_t k = 1; k < p.size(); ++k)
    {
        if (! (p[k - 1].position <= u && u < p[k].position))
            continue;
        if (hit % 8 != 0)
            return false;
        const double t = (u - p[k - 1].position) / (p[k].position - p[k - 1].position);
        const double v0 = p[k - 1].value, v1 = p[k].value;
        double v;
        if (v0 > -1.0 && v1 > -1.0)
        {
            // Interpolate in the log domain so the bend eases in like a hand.
            const double a = std::log (v0 + 1.0), b = std::log (v1 + 1.0);
            v = std::exp (a + t * (b - a)) - 1.0;
        }
        else
        {
            // Bends down by a semitone or more (from a hand-edited file) have no
            // logarithm; they glide linearly instead of producing NaN.
            v = v0 + t * (v1 - v0);
        }
        semitones = v * 0.5;
        return true;
    }
    return false;   // unsorted points: write nothing
}

bool KVAutoPitchWheel::onHit()
{
    const double u = hitIndex / hitsPerNote;
    if (u >= 1.0)
        return true;

    double semitones = 0.0;
    if (shiftAt (points, u, (int) hitIndex, semitones) && instrument != nullptr)
        instrument->bendFactor = KVEngineRoad::pitchRatio (semitones);
    hitIndex += 1.0;
    return false;
}

void KVAutoPitchWheel::turnOff()
{
    on = false;
    if (instrument != nullptr)
        instrument->bendFactor = 1.0f;
}
