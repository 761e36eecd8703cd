#pragma once

#include "generators/KVClock.h"
#include "generators/KVRiff.h"

#include <vector>

class KVInstrument;

/** Plays a riff note's bend curve as the instrument's bend ratio: 1200 hits
    span the note. Created on the fly, auto-delete. Audio thread (built on
    the audio thread by the riff player; the points are copied then). */
class KVAutoPitchWheel final : public KVClock
{
public:
    static constexpr int hitsPerNote = 1200;

    KVAutoPitchWheel (const std::vector<KVBendPoint>& bendPoints, KVInstrument* inst);

    /** The bend in semitones at u (0..1 of the note), or nothing on hits
        where a segment is not re-evaluated. */
    static bool shiftAt (const std::vector<KVBendPoint>& points, double u, int hit, double& semitones);

    void turnOff() override;

    std::vector<KVBendPoint> points;
    KVInstrument* instrument;

protected:
    bool onHit() override;
};
