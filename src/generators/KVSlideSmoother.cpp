/*
 * Plays a slide one note per hit until currentNote reaches targetNote, as fret messages on one
 * string or as plain MIDI events, shortening the wait as it goes.
 */
#include "generators/KVSlideSmoother.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"

#include <algorithm>

int KVSlideSmoother::paceForVelocity (int v)
{
    return 16 + 127 - std::max (std::min (v, 127), 31);
}

bool KVSlideSmoother::onHit()
{
    if (currentNote == targetNote)
        velocity = lastVelocity;

    const int previous = ascending ? currentNote - 1 : currentNote + 1;
    if (string >= 0)
    {
        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::NoteOn;
        msg.ext.string = string;
        msg.ext.fret = currentNote;
        msg.ext.velocity = velocity;
        KVEngineRoad::sendCtrlMsg (instrument, msg);
        // The new note starts before the previous one ends, so the two overlap. The first hit has
        // no previous note to end.
        if (hitIndex > 0.0)
        {
            // The same message, as the control module resolved it, ends the previous fret.
            msg.type = KVCtrlMsg::NoteOff;
            msg.ext.fret = previous;
            KVEngineRoad::sendCtrlMsg (instrument, msg);
        }
    }
    else
    {
        KVEngineRoad::sendMidi (instrument, 0x90, currentNote & 0xFF, velocity & 0xFF);
        if (hitIndex > 0.0)
            KVEngineRoad::sendMidi (instrument, 0x80, previous & 0xFF, velocity & 0xFF);
    }

    // Only equality ends the slide, so ascending must point from currentNote towards targetNote.
    if (currentNote == targetNote)
    {
        targetNote = -1;
        return true;
    }

    currentNote += ascending ? 1 : -1;
    // The pace shrinks before it is used and never drops below 16: a start at 112 waits 108 first.
    if (paceStep >= 20)
        paceStep -= 4;
    hitIndex += (double) paceStep / 112.0;
    return false;
}
