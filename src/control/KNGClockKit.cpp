#include "control/KNGClockKit.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVStateToggle.h"

void KNGClockKit::setMessage (KVCtrlMsgDelay& delay, const KVCtrlMsg& msg)
{
    delay.msg = msg;
}

const KVCtrlMsg& KNGClockKit::getMessage (const KVCtrlMsgDelay& delay)
{
    return delay.msg;
}

void KNGClockKit::setToggleTarget (KVStateToggle& toggle, bool* flag)
{
    toggle.flag = flag;
}

void KNGClockKit::loadGlide (KVSlideSmoother& glide, const Glide& settings)
{
    glide.current = settings.start;
    glide.target = settings.target;
    glide.up = settings.up;
    glide.velocity = settings.velocity;
    glide.targetVelocity = settings.velocity;
    glide.speed = settings.speed;
    glide.string = settings.string;
}

int KNGClockKit::getGlideTarget (const KVSlideSmoother& glide)
{
    return glide.target;
}

int KNGClockKit::getGlideCurrent (const KVSlideSmoother& glide)
{
    return glide.current;
}

bool KNGClockKit::isGlideUp (const KVSlideSmoother& glide)
{
    return glide.up;
}

void KNGClockKit::clearGlideTarget (KVSlideSmoother& glide)
{
    glide.target = -1;
}
