#pragma once

#include "generators/KVClock.h"

class KVTabPlayer;

/** Sits on the instrument's running list while the tab player runs and hands
    every frame to the player, which finishes a stop made through the base
    class (an instrument reset) there. The player ticks its modules itself. */
class KVTabModuleDriver final : public KVClock
{
public:
    explicit KVTabModuleDriver (KVTabPlayer& p) : player (p) {}

protected:
    bool onHit() override;

private:
    KVTabPlayer& player;
};
