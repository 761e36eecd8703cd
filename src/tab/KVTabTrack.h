#pragma once

#include "tab/KVTabMeasure.h"

struct KVTabString
{
    int32_t number = 1;     // from 1
    int32_t value = 0;      // MIDI note of the open string
};

struct KVTabMidiChannel
{
    int32_t channel = 0;
    int32_t effectChannel = 0;
    int32_t instrument = 25;
    int32_t volume = 127;
    int32_t balance = 64;
    int32_t chorus = 0;
    int32_t reverb = 0;
    int32_t phaser = 0;
    int32_t tremolo = 0;
};

struct KVTabTrack
{
    int32_t fretCount = 0;
    int32_t number = 0;
    int32_t capo = 0;
    bool percussion = false;
    bool twelveString = false;
    bool banjo = false;
    bool grandStaff = false;
    bool pitched = false;           // written as pitches (keyboard, voice) and fingered on the guitar's strings
    int32_t outOfRangeNotes = 0;    // of a pitched track: notes no string reaches
    juce::String name;
    std::vector<KVTabMeasure> measures;
    std::vector<KVTabString> strings;
    int32_t port = 0;
    KVTabMidiChannel channel;
    int32_t color = (int32_t) 0xFFFF0000u;
    int32_t layoutWidth = 0;
};
