#pragma once

#include "tab/KVTabNote.h"

#include <juce_core/juce_core.h>
#include <vector>

/** One item of a mix-table change; a value of -1 read from a file means no change. */
struct KVTabMixValue
{
    int32_t value = 0;
    int32_t duration = 0;
    bool allTracks = false;
};

struct KVTabMixTableChange
{
    KVTabMixValue volume, balance, chorus, reverb, phaser, tremolo, instrument;
    juce::String tempoName;
    int32_t tempo = 0;
    int32_t tempoDuration = 0;
    bool tempoAllTracks = false;
    bool hideTempo = true;
};

/** A chord diagram: one fret per string, -1 for a string not played. */
struct KVTabChord
{
    KVTabChord() = default;
    explicit KVTabChord (int stringCount)
    {
        if (stringCount > 0)
            frets.assign ((size_t) stringCount, -1);
    }

    bool hasPlayedFret() const
    {
        for (auto f : frets)
            if (f >= 0)
                return true;
        return false;
    }

    int32_t firstFret = 0;
    std::vector<int32_t> frets;
    juce::String name;
};

struct KVTabBeatEffect
{
    int32_t strokeDirection = 0;    // 0 none, 1 up, 2 down
    int32_t strokeValue = 0;
    bool rasgueado = false;
    int32_t pickStroke = 0;
    bool pickStrokeSet = false;
    KVTabChord chord;
    bool fadeIn = false;
    bool beatVibrato = false;
    bool tremoloBar = false;
    int32_t tremoloBarType = 6;
    int32_t tremoloBarValue = 0;
    std::vector<KVTabBendPoint> tremoloBarPoints;
    bool tapping = false;
    bool slapping = false;
    bool popping = false;
};

struct KVTabVoice
{
    KVTabDuration duration;
    std::vector<KVTabNote> notes;
    int32_t index = 0;
};

/** One beat: the notes of both voices that start at one tick, with the
    beat-level effects and a summary of the notes' effects. */
struct KVTabBeat
{
    KVTabBeat()
    {
        voices.resize (2);
        voices[1].index = 1;
    }

    KVTabMixTableChange mixTableChange;
    juce::String text;
    int32_t start = 960;
    KVTabBeatEffect effect;
    bool beamedFromLeft = false;
    bool beamedToRight = false;
    int32_t tripletFeelRole = 0;
    int32_t x = 0;
    int32_t beamIndex = -1;
    int32_t hasTie = 0;
    bool hasPalmMute = false;
    bool hasHarmonic = false;
    int32_t harmonicType = 0;
    bool hasStaccato = false;
    bool hasVibrato = false;
    bool hasTremoloPicking = false;
    KVTabDuration tremoloPickingDuration;
    bool hasSlide = false;
    int32_t slideType = 6;
    bool hasHammer = false;
    bool hasBend = false;
    bool hasGhostNote = false;
    bool hasDeadNote = false;
    int32_t deadNoteVelocity = 0;
    bool hasTrill = false;
    bool hasAccent = false;
    std::vector<KVTabVoice> voices;
    int32_t id = -1;
    int32_t velocity = 0;
    bool graceBeat = false;

    /** The first voice's length in ticks. */
    int32_t getTicks() const { return voices.empty() ? 0 : voices[0].duration.getTicks(); }
};
