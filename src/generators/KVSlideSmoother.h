#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** Glide clock: sounds one semitone step per hit towards a target. */
class KVSlideSmoother final : public KVClock
{
public:
    explicit KVSlideSmoother (KVInstrument* inst) : instrument (inst) {}

    int current = -1;
    int target = -1;
    bool up = true;
    int velocity = 0;
    int targetVelocity = 0;
    int speed = 112;
    int string = -1;

protected:
    bool onHit() override { return true; }

private:
    KVInstrument* instrument;
};
