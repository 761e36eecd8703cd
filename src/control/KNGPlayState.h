#pragma once

#include <array>
#include <cstdint>

/** Articulation codes chosen by the key switches. */
enum KNGArticulation : int32_t
{
    artSustain = 86,
    artNaturalHarmonic = 87,
    artPalmMute = 88,
    artSustainOrMuteByVelocity = 89,
    artSlideIn = 90,
    artLegatoSlide = 91,
    artHammerPull = 92
};

/** The playing state that belongs to the instance rather than to the control
    module's bookkeeping: what a page shows and what an instance state keeps.
    The parameter list owns it; the control module plays with it and the
    instance state saves it. Audio thread (pages read it on the timer for
    display; other threads change it through the controller's engine commands). */
struct KNGPlayState
{
    static constexpr int numControllerRows = 132;

    int32_t articulationCode = artSustain;
    int32_t capoPosition = 0;       // fret of the moving capo window, at least the "Capo" value
    int32_t forcedString = -1;      // string for the next key, -1 none
    bool capoSetMode = false;       // the next key in 40..50 (40..58) sets the capo window

    bool midiGuitarEnabled = false;                            // setting: channels select strings
    std::array<int32_t, 6> midiGuitarChannels { { 0, 1, 2, 3, 4, 5 } };   // 0-based MIDI channel per string

    std::array<int32_t, numControllerRows> midiControllerMap;  // row -> parameter id, -1 free
    int32_t learnPendingId = -1;                               // parameter waiting for a controller

    KNGPlayState() { midiControllerMap.fill (-1); }
};
