/*
 * Turns a bend curve into pitch-wheel values, one step per hit. A call of onHit advances the hit
 * counter, lets valueAt interpolate the note's bend points there and may send the result as player
 * parameter 16. It returns true when the curve has nothing more to send. The points must be in
 * order of position.
 */
#include "tab/KVTabBendModule.h"

#include "tab/KVTabPlayerV1.h"

#include <cmath>

namespace
{
double logDomain (double v) { return v == 0.0 ? 0.0 : (v > 0 ? 1.0 : -1.0) * std::log (1.0 + std::abs (v)); }
double linearDomain (double l) { return (l > 0 ? 1.0 : l < 0 ? -1.0 : 0.0) * (std::exp (std::abs (l)) - 1.0); }
}

double KVTabBendModule::valueAt (const std::vector<KVTabBendPoint>& points, double h, bool& atEnd)
{
    atEnd = false;
    int found = -1;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].position <= h && (i + 1 == points.size() || points[i + 1].position > h))
        {
            found = (int) i;
            break;
        }
    if (found < 0)
        return std::nan ("");

    const auto& a = points[(size_t) found];
    if (found + 1 == (int) points.size())
    {
        atEnd = true;
        return a.value / 24.0;
    }
    const auto& b = points[(size_t) found + 1];
    // The search found a.position <= h < b.position, so the divisor is above zero even where
    // points share a position. The logarithmic blend is not a straight line: halfway from 0 to 4
    // gives about 1.24, not 2, before the division by 24.
    const double t = (h - a.position) / (double) (b.position - a.position);
    const double l0 = logDomain (a.value), l1 = logDomain (b.value);
    return linearDomain (l0 + t * (l1 - l0)) / 24.0;
}

bool KVTabBendModule::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    const auto& points = note.effect.bendPoints;
    if (points.empty())
        return true;

    // The clock counts this hit before calling; positions start at 1 here.
    const double h = hitIndex - 1.0;   // the hit being played (counted from 1)
    bool atEnd = false;
    const double value = valueAt (points, h, atEnd);
    if (std::isnan (value))
        return true;
    // The last point is sent whatever the hit number, so the wheel lands on its exact value;
    // earlier hits send only on multiples of 8.
    if (atEnd)
    {
        player.setParameter (16, (float) value);
        return true;
    }
    if (((int) h) % 8 == 0)
        player.setParameter (16, (float) value);
    return false;
}
