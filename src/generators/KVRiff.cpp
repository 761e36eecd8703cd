/*
 * Keeps the parts of a riff document consistent: a bend type with its preset curve, the saved flag
 * with the mark in the name, and lane numbers with the lists that hold their notes.
 */
#include "generators/KVRiff.h"

const juce::String KVRiff::typeNames_[4] = { "Riff", "Fill", "ARP", "Strum" };
const juce::String KVRiffNote::legatoNames_[4] = { "No Legato", "Legato Slide", "Hammer-On/Pull-Off", "Slide Out" };
const juce::String KVRiffNote::bendTypeNames_[4] = { "No Bend", "Bend", "Bend/Release", "Release" };
const juce::String KVRiffNote::vibratoTypeNames_[5] = { "NV", "Vib Rate 1/8", "Vib Rate 1/16", "Vib Rate 1/32",
                                                        "Vib Rate 1/64" };

void KVRiffNote::setBendType (int newType)
{
    // Setting the same type again keeps the present points, even where they differ from the
    // preset.
    if (newType == bendType)
        return;
    bendType = newType;
    bendPoints.clear();
    switch (newType)
    {
        case 1: bendPoints = { { 0.0, 0 }, { 0.5, 4 } }; break;
        case 2: bendPoints = { { 0.0, 0 }, { 0.25, 4 }, { 0.5, 4 }, { 0.75, 0 } }; break;
        case 3: bendPoints = { { 0.0, 4 }, { 0.5, 0 } }; break;
        default: break;
    }
}

bool KVRiff::clear()
{
    // The riff counts as saved first and turns unsaved only if notes were removed, so clearing an
    // empty riff leaves no mark.
    setSaveState (true);
    bool hadNotes = false;
    for (auto& list : lanes)
    {
        hadNotes = hadNotes || ! list.empty();
        list.clear();
    }
    if (hadNotes)
        setSaveState (false);
    return hadNotes;
}

void KVRiff::setSaveState (bool isSaved)
{
    saved = isSaved;
    if (isSaved)
    {
        while (name.endsWithChar ('*'))
            name = name.dropLastCharacters (1);
    }
    else if (! name.endsWithChar ('*'))
    {
        name << "*";
    }
}

std::list<KVRiffNote>* KVRiff::laneList (int lane)
{
    if (lane >= 0 && lane <= 6)
        return &lanes[(size_t) lane];
    // List 7 is the spare one, which no lane number reaches, so lane 7 maps to list 8.
    if (lane == 7)
        return &lanes[strumList];
    return nullptr;
}

const std::list<KVRiffNote>* KVRiff::laneList (int lane) const
{
    return const_cast<KVRiff*> (this)->laneList (lane);
}
