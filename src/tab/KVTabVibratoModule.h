#pragma once

#include "tab/KVTabModule.h"

/** Moves the vibrato wheel in a triangle until the player drops it. */
class KVTabVibratoModule final : public KVTabModule
{
public:
    KVTabVibratoModule (const KVTabNote& n, KVTabPlayer& p, bool isWide) : KVTabModule (n, p), wide (isWide) {}

    bool wide;

protected:
    bool onHit() override;
};
