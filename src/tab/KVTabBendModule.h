#pragma once

#include "tab/KVTabModule.h"

/** Moves the pitch-bend wheel along a note's bend or a beat's tremolo-bar
    curve (positions 0..1200 over the beat, values in quarter tones). */
class KVTabBendModule final : public KVTabModule
{
public:
    using KVTabModule::KVTabModule;

    /** The wheel value (-1..1 over 24 quarter tones) at curve position h,
        or NaN before the curve starts. */
    static double valueAt (const std::vector<KVTabBendPoint>& points, double h, bool& atEnd);

protected:
    bool onHit() override;
};
