#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <list>
#include <vector>

/** One point of a riff note's bend curve. */
struct KVBendPoint
{
    double position = 0.0;   // 0 at the note's begin, 1 at its end
    int32_t value = 0;       // quarter tones (4 = a whole tone)

    bool operator== (const KVBendPoint& o) const { return position == o.position && value == o.value; }
};

/** One note of a riff: a string note, an FX sound or a strum event. */
struct KVRiffNote
{
    enum Kind { stringNote = 0, fxNote = 1, strumNote = 2 };

    static const juce::String legatoNames_[4];
    static const juce::String bendTypeNames_[4];
    static const juce::String vibratoTypeNames_[5];

    /** Replaces the bend curve by the preset of the type (unless it is already that type). */
    void setBendType (int type);

    /** Every field equal, bend points included. */
    bool operator== (const KVRiffNote& o) const
    {
        return kind == o.kind && velocity == o.velocity && offVelocity == o.offVelocity && begin == o.begin && end == o.end
            && articulation == o.articulation && lane == o.lane && fret == o.fret && legato == o.legato
            && expressionPosition == o.expressionPosition && bendType == o.bendType && bendPoints == o.bendPoints
            && vibratoType == o.vibratoType && vibratoPercentage == o.vibratoPercentage
            && durationPercentage == o.durationPercentage && downStroke == o.downStroke && strumTime == o.strumTime
            && chordRoot == o.chordRoot && chordType == o.chordType && chordPosition == o.chordPosition;
    }
    bool operator!= (const KVRiffNote& o) const { return ! (*this == o); }

    int32_t kind = stringNote;
    int32_t velocity = 0;
    int32_t offVelocity = 0;
    int32_t begin = 0;
    int32_t end = 0;              // last step, inclusive
    int32_t articulation = 0;
    int32_t lane = 0;             // 0..5 strings, 6 FX, 7 strum
    int32_t fret = 0;
    int32_t legato = 0;
    int32_t expressionPosition = 50;
    int32_t bendType = 0;
    std::vector<KVBendPoint> bendPoints;
    int32_t vibratoType = 0;
    int32_t vibratoPercentage = 0;
    int32_t durationPercentage = 100;
    bool downStroke = false;
    int32_t strumTime = 0;
    int32_t chordRoot = 0;
    int32_t chordType = 0;
    int32_t chordPosition = 0;
};

/** A riff document: six string lanes, the FX lane, a spare list and the
    strum lane. Plain data: edited on the message thread, copied for the
    audio thread. */
class KVRiff
{
public:
    static constexpr int numLists = 9;
    static constexpr int fxList = 6;
    static constexpr int spareList = 7;
    static constexpr int strumList = 8;

    static const juce::String typeNames_[4];

    KVRiff() = default;
    KVRiff (const KVRiff&) = default;
    KVRiff& operator= (const KVRiff&) = default;
    ~KVRiff() = default;

    /** Empties every list; true when at least one held a note (then the riff is unsaved). */
    bool clear();

    /** Sets the saved flag and keeps the unsaved mark "*" at the end of the name. */
    void setSaveState (bool isSaved);

    /** The list of a lane number (0..5 strings, 6 FX, 7 strum); nullptr for others. */
    std::list<KVRiffNote>* laneList (int lane);
    const std::list<KVRiffNote>* laneList (int lane) const;

    juce::String folder;          // where the riff's file lives
    juce::String name;
    bool saved = true;
    juce::String author;
    int32_t category = 0;
    int32_t measures = 1;
    int32_t timeSignature = 2;    // index into TIME_SIGNATURES
    int32_t quantize = 2;         // index into QUANTIZES
    int32_t tempo = 120;
    int32_t key = -1;
    std::array<std::list<KVRiffNote>, numLists> lanes;
    int32_t type = 0;
    int32_t rating = 0;
    juce::String chord;
};
