#pragma once

#include "tab/KVTabModule.h"

/** Repeats a note with a fixed velocity pattern, `strikes` times after the
    note itself (within its beat), or until the player drops it. */
class KVTabTremoloPickingModule final : public KVTabModule
{
public:
    KVTabTremoloPickingModule (const KVTabNote& n, KVTabPlayer& p, int strikes) : KVTabModule (n, p), strikesLeft (strikes) {}

protected:
    bool onHit() override;

private:
    int strikesLeft;
};
