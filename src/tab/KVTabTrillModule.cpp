/*
 * Sounds the written note and its trill fret by turns on one string, one note-on per hit.
 */
#include "tab/KVTabTrillModule.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabTrillModule::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    // Flipped before use, so from the initial false the first hit sounds the trill fret.
    atTrillFret = ! atTrillFret;
    // With six strings, string 1 gives index 5 and string 6 gives 0.
    const int stringIndex = player.getStringCount() - note.string;
    int fret, group;
    if (atTrillFret)
    {
        fret = player.getCapo() + note.effect.trillFret;
        group = trillAbove ? note.string : note.string + 6;
    }
    else
    {
        fret = player.getCapo() + note.value;
        group = trillAbove ? note.string + 6 : note.string;
    }
    player.sendNote (KVCtrlMsg::NoteOn, stringIndex, fret, player.playedVelocity (note.velocity), group);
    return false;
}
