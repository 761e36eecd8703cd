#pragma once

#include "generators/KVClock.h"

class KVTabPlayer;

/** Ticks the tab player's effect modules once per engine frame. It sits on
    the instrument's running list while the player runs (the list ticks its
    clocks through the base class only) and hands every frame to the player. */
class KVTabModuleDriver final : public KVClock
{
public:
    explicit KVTabModuleDriver (KVTabPlayer& p) : player (p) {}

protected:
    bool onHit() override;

private:
    KVTabPlayer& player;
};
