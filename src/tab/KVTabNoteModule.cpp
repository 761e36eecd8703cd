/*
 * Sends the single delayed message a module was made for; the first matching case wins, and each
 * path returns true to report the module finished.
 */
#include "tab/KVTabNoteModule.h"

#include "tab/KVTabPlayerV1.h"

bool KVTabNoteModule::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    // With six strings, string 1 becomes index 5 and string 6 index 0.
    const int stringIndex = player.getStringCount() - note.string;
    const int fret = player.getCapo() + note.value;

    if (noteOn && asPlainNote)
    {
        player.simpleNoteOn (note);
        return true;
    }
    if (noteOn && slideVelocity >= 0)
    {
        // The legato-slide key first: the instrument then runs the slide
        // fret by fret from the sounding note to this one.
        player.sendMidiNote (0x90, 28, note.velocity);
        player.sendNote (KVCtrlMsg::NoteOn, stringIndex, fret, slideVelocity);
        return true;
    }
    // The beat's slide-out module holds a blank note whose fret is still -1, so only the key goes
    // out.
    if (noteOn && note.effect.slideType == 2)
    {
        player.sendMidiNote (0x90, 27, player.playedVelocity (note.velocity));
        return true;
    }
    if (! noteOn)
    {
        player.sendNote (KVCtrlMsg::NoteOff, stringIndex, fret, -1);
        return true;
    }

    int group = -1;
    if (note.effect.slideType == 3)
        group = note.string + 41;
    else if (note.effect.slideType == 5)
        group = note.string + 28;
    // A grace overrides the slide's group: on string 2, transition 1 gives 43, others 2.
    if (note.effect.grace)
        group = note.effect.graceTransition == 1 ? note.string + 41 : note.string;
    player.sendNote (KVCtrlMsg::NoteOn, stringIndex, fret, player.playedVelocity (note.velocity), group);
    return true;
}
