#pragma once

#include "fx/EnvelopeDetectorV1.h"

/** An attack follower and a release follower of the given kind, each with
    its own rate; setSampleRate rates both. */
template <class ReleaseFollower>
class AttackReleaseFollowers
{
public:
    virtual ~AttackReleaseFollowers() = default;

    virtual void setAttack (double timeMs) { attack.setTc (timeMs); }
    virtual void setRelease (double timeMs) { release.setTc (timeMs); }
    virtual void setSampleRate (double rate)
    {
        attack.setSampleRate (rate);
        release.setSampleRate (rate);
    }

    EnvelopeDetectorV1 attack;
    ReleaseFollower release;
};

/** An averager with separate attack and release followers. */
class AttRelEnvelopeV1 : public AttackReleaseFollowers<EnvelopeDetectorV1>
{
};
