#pragma once

#include "generators/KVClock.h"

#include <juce_core/juce_core.h>

class KVInstrument;
class KVPluginExtAPI;
class KVTabSong;

/** Plays the current track of a loaded Guitar Pro song in time with the host. */
class KVTabPlayer final : public KVClock
{
public:
    KVTabPlayer (KVInstrument* instrument, KVPluginExtAPI* api);
    ~KVTabPlayer() override;

    /** Reads a Guitar Pro 3, 4, 5 or GPX file; false leaves the current song. */
    bool load (juce::String path);

    /** Moves to a beat of the current track; false for indices outside it. */
    bool jumpToBeat (int measure, int beat);

    bool hasSong() const { return song != nullptr; }
    int getNumMeasures() const;
    int getNumBeats (int measure) const;
    /** A beat's share of its measure's length (1.0 = the whole measure). */
    double getBeatShare (int measure, int beat) const;

    KVTabSong* song = nullptr;
    bool fourStringMode = false;
    int32_t currentTrackIndex = 0;
    int32_t measureIndex = 0;
    int32_t beatIndex = 0;
    bool changed = false;
    KVPluginExtAPI* pluginApi;

protected:
    bool onHit() override { return false; }

private:
    KVInstrument* instrument;
};
