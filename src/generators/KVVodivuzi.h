#pragma once

#include "engine/KVCtrlMsg.h"
#include "generators/KVChordV1.h"
#include "generators/KVClock.h"

#include <array>
#include <atomic>
#include <vector>

class KVInstrument;

/** The strummer: plays the fretted strings of a chord one after another,
    spread over the strum time with humanised gaps and velocities.

    init and onHit run on the audio thread. The chord pointer is swapped by
    the parameter dispatch on any thread (atomic); the chord record itself is
    read without a lock. */
class KVVodivuzi final : public KVClock
{
public:
    enum Strum_Type { upAscending = 0, upAscendingAlt = 1, downDescending = 2 };

    explicit KVVodivuzi (KVInstrument* inst);

    /** Prepares a strum (and may already send a release-all and a stroke noise). */
    void init (Strum_Type type, bool palmMute, int velocity, bool strokeNoise, bool velocityLayers);

    /** Collects the strings of the current chord in strum order, the range that
        sounds at this velocity and the stroke-noise sample group. */
    void setStrumNotes (Strum_Type type, std::vector<KVCtrlExt>& strumNotes, int velocity, int& first, int& end,
                        KVCtrlExt& noise, bool velocityLayers) const;

    /** Removes a strum still running, then starts this one (under the clock-list lock). */
    void startStrum (double strumTimeMs, double multiplier, double* quartersPerFrame, double startQuarter);

    /** The chord record strums read: the one the pointer designates, else the strummer's own. */
    KVChordV1& currentChord();

    /** Makes the current chord the player's own fingering ("User", with the
        preset index of C major position 1) on six frets, -1 for a string not
        played. Audio thread: allocates nothing. */
    KVChordV1& setUserChord (const int32_t (&frets)[6]);

    // Written by the parameter dispatch (any thread), read on the audio thread.
    int32_t velocityHumanize = 0;   // parameter 27
    int32_t timeHumanize = 0;       // parameter 26, percent of the even gap
    std::vector<KVCtrlExt> notes;   // audio thread
    int32_t firstIndex = 0;
    int32_t endIndex = 0;
    int32_t currentIndex = 0;
    std::vector<double> gaps;       // audio thread
    int32_t baseVelocity = 0;
    bool muted = false;
    /** Per string (0 = the lowest) of the strum that init prepared: a velocity
        of its own (an accented string) and a sample group of its own (a popped
        or tapped string); -1 for none. init clears them. Audio thread. */
    std::array<int32_t, 6> stringVelocity {{ -1, -1, -1, -1, -1, -1 }};
    std::array<int32_t, 6> stringGroup {{ -1, -1, -1, -1, -1, -1 }};
    std::atomic<KVChordV1*> chord { nullptr };   // not owned; any thread swaps it

protected:
    bool onHit() override;

private:
    KVInstrument* instrument;
    KVChordV1 ownChord;
};
