#pragma once

#include "tab/KVTabBeat.h"

#include <utility>
#include <vector>

/** The time signature: numerator over the note value of the denominator. */
struct KVTabTimeSignature
{
    KVTabDuration denominator;
    int32_t numerator = 4;
};

struct KVTabMeasureHeader
{
    int32_t number = 0;
    bool doubleBar = false;
    int32_t keySignature = 0;       // 0..7 sharps, 8..14 one to seven flats
    int32_t keySignatureType = 0;
    int32_t start = 960;
    KVTabTimeSignature timeSignature;
    int32_t tempo = 0;
    juce::String marker;
    int32_t markerColor = 0;
    bool repeatOpen = false;
    int32_t repeatAlternative = 0;  // bit n-1 for ending n
    int32_t repeatClose = 0;        // repeats at the end, 0 none
    int32_t tripletFeel = 0;
    /** Tempo changes inside the measure, in the order of their ticks: ticks
        from the measure's start, quarters a minute. */
    std::vector<std::pair<int32_t, int32_t>> tempoChanges;

    /** numerator x the denominator's ticks; 0 for a damaged signature. */
    int32_t getLength() const
    {
        const int64_t len = (int64_t) timeSignature.numerator * timeSignature.denominator.getTicks();
        return len > 0 && len < (1 << 24) ? (int32_t) len : 0;
    }
};

/** Two beat indices within a measure: a beam link or a tuplet run. */
struct KVTabBeam
{
    int32_t first = 0;
    int32_t last = 0;
};

struct KVTabMeasure
{
    /** Where the first voice's written beats end, in ticks from the measure's
        start (beats that only a second voice starts lie inside them). */
    int32_t writtenLength() const
    {
        int32_t end = 0;
        for (auto& b : beats)
        {
            const int32_t t = b.start - header.start;
            if (t >= end)
                end = t + b.getTicks();
        }
        return end;
    }

    std::vector<KVTabBeat> beats;
    std::vector<KVTabBeam> beams;
    std::vector<KVTabBeam> tupletGroups;
    KVTabMeasureHeader header;
    int32_t x = 0;
    int32_t voiceId = -1;
};
