/*
 * Reads and writes the helper clocks' fields through pairs of templates, one for each set of field
 * names. Every public method passes the literal 0: an int overload whose decltype names a field
 * the class lacks drops out, and 0 then converts to long and picks the fallback. The choice falls
 * at compile time, so nothing is tested while running.
 */
#include "control/KNGClockKit.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVStateToggle.h"

// The helper clocks are being reworked: each accessor below takes the
// newer form of a field when the class has it (the int overload wins) and
// the older one otherwise, so both builds of the generators work unchanged.
namespace
{
    // The trailing void() fixes the return type whatever setMessage itself returns; decltype only
    // checks that the call is valid and doesn't run it.
    template <typename Delay>
    auto storeMessage (Delay& d, const KVCtrlMsg& m, int) -> decltype (d.setMessage (m), void()) { d.setMessage (m); }
    template <typename Delay>
    void storeMessage (Delay& d, const KVCtrlMsg& m, long) { d.msg = m; }

    template <typename Delay>
    auto readMessage (const Delay& d, int) -> decltype (d.message, (const KVCtrlMsg*) nullptr) { return &d.message; }
    // Returns the address of the delay's own field, so the reference getMessage hands out lives
    // only as long as the delay and shows later changes to it.
    template <typename Delay>
    const KVCtrlMsg* readMessage (const Delay& d, long) { return &d.msg; }

    template <typename Toggle>
    auto storeTarget (Toggle& t, bool* f, int) -> decltype (t.target = f, void()) { t.target = f; }
    template <typename Toggle>
    void storeTarget (Toggle& t, bool* f, long) { t.flag = f; }

    // Only currentNote decides the choice. A class that has it must have all the other fields set
    // here too, since a missing one is a compile error and not a step to the fallback.
    template <typename Glide>
    auto storeGlide (Glide& g, const KNGClockKit::Glide& s, int) -> decltype (g.currentNote, void())
    {
        g.currentNote = s.start;
        g.targetNote = s.target;
        g.ascending = s.up;
        g.velocity = s.velocity;
        g.lastVelocity = s.velocity;   // the slide's last note sounds as loud as the ones before it
        g.paceStep = s.speed;
        g.string = s.string;
    }
    template <typename Glide>
    void storeGlide (Glide& g, const KNGClockKit::Glide& s, long)
    {
        g.current = s.start;
        g.target = s.target;
        g.up = s.up;
        g.velocity = s.velocity;
        g.targetVelocity = s.velocity;
        g.speed = s.speed;
        g.string = s.string;
    }

    // A pointer, so that the same pair serves both reading the target and clearing it.
    template <typename Glide>
    auto targetOf (Glide& g, int) -> decltype (g.targetNote, (int*) nullptr) { return &g.targetNote; }
    template <typename Glide>
    int* targetOf (Glide& g, long) { return &g.target; }

    template <typename Glide>
    auto currentOf (const Glide& g, int) -> decltype (g.currentNote, 0) { return g.currentNote; }
    template <typename Glide>
    int currentOf (const Glide& g, long) { return g.current; }

    template <typename Glide>
    auto upOf (const Glide& g, int) -> decltype (g.ascending, false) { return g.ascending; }
    template <typename Glide>
    bool upOf (const Glide& g, long) { return g.up; }
}

void KNGClockKit::setMessage (KVCtrlMsgDelay& delay, const KVCtrlMsg& msg)
{
    storeMessage (delay, msg, 0);
}

const KVCtrlMsg& KNGClockKit::getMessage (const KVCtrlMsgDelay& delay)
{
    return *readMessage (delay, 0);
}

void KNGClockKit::setToggleTarget (KVStateToggle& toggle, bool* flag)
{
    storeTarget (toggle, flag, 0);
}

void KNGClockKit::loadGlide (KVSlideSmoother& glide, const Glide& settings)
{
    storeGlide (glide, settings, 0);
}

int KNGClockKit::getGlideTarget (const KVSlideSmoother& glide)
{
    // The cast is needed because targetOf takes a non-const glide for clearGlideTarget's sake;
    // here the field is only read.
    return *targetOf (const_cast<KVSlideSmoother&> (glide), 0);
}

int KNGClockKit::getGlideCurrent (const KVSlideSmoother& glide)
{
    return currentOf (glide, 0);
}

bool KNGClockKit::isGlideUp (const KVSlideSmoother& glide)
{
    return upOf (glide, 0);
}

void KNGClockKit::clearGlideTarget (KVSlideSmoother& glide)
{
    *targetOf (glide, 0) = -1;
}
