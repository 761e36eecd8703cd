#include "tab/KVTabTremoloPickingModule.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabTremoloPickingModule::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    if (strikesLeft <= 0)
        return true;
    static const int pattern[16] = { 60, 50, 40, 50, 30, 20, 10, 20, 50, 40, 50, 60, 70, 80, 90, 80 };
    // The clock has already counted this hit.
    const int n = (int) (hitIndex - 1.0);   // the hit being played (counted from 1)
    note.velocity = pattern[(n - 1 + 16) % 16];
    player.simpleNoteOn (note);
    return --strikesLeft <= 0;
}
