#pragma once

#include "engine/KVCtrlMsg.h"

class KVCtrlMsgDelay;
class KVSlideSmoother;
class KVStateToggle;

/** The one place where the control module reads and writes the fields of
    the helper clocks (message delay, state toggle, glide), so that a change
    of those classes' field names touches only this file. */
class KNGClockKit
{
public:
    static void setMessage (KVCtrlMsgDelay& delay, const KVCtrlMsg& msg);
    static const KVCtrlMsg& getMessage (const KVCtrlMsgDelay& delay);

    static void setToggleTarget (KVStateToggle& toggle, bool* flag);

    /** A glide: start note or fret, target, direction, velocity, speed and
        string (-1: MIDI keys through processMidi; 0..5: frets on that string). */
    struct Glide
    {
        int start = -1;
        int target = -1;
        bool up = true;
        int velocity = 0;
        int speed = 112;
        int string = -1;
    };

    static void loadGlide (KVSlideSmoother& glide, const Glide& settings);
    static int getGlideTarget (const KVSlideSmoother& glide);
    static int getGlideCurrent (const KVSlideSmoother& glide);
    static bool isGlideUp (const KVSlideSmoother& glide);
    static void clearGlideTarget (KVSlideSmoother& glide);
};
