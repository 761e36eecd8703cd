#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/** Finds playable guitar fingerings of every chord type, root and position
    for the chord tables: chord tones only, the root in the bass, all tones
    present (the perfect fifth may be left out of chords of four or more
    tones), a hand-sized fret span, at most four fingers (a barre counts as
    one) and at least three sounding strings. Fingerings from the product's
    reference chord book are kept as they are. Deterministic. */
class ChordVoicer
{
public:
    using Frets = std::array<int32_t, 6>;

    static constexpr int numTypes = 31;
    static constexpr int numRows = numTypes * 12 * 3;
    static constexpr int openStrings[6] = { 40, 45, 50, 55, 59, 64 };
    static constexpr int maxFret = 15;
    static constexpr int maxSpan = 3;       // highest fretted fret - lowest fretted fret

    struct Tables
    {
        std::vector<Frets> chords;           // -1 = string not played
        std::vector<Frets> arpeggios;        // every string fretted
    };

    /** Both tables, row = type x 36 + root x 3 + position. */
    static Tables generate();

    /** The interval mask (bit k = k semitones above the root) of a type index; 0 for "User". */
    static uint32_t maskOfType (int type);

    /** Why a fingering breaks the rules for a chord, or an empty string. */
    static std::string checkVoicing (const Frets& frets, int type, int root);

    /** The arpeggio fingering of a chord fingering: every muted string gets the
        chord tone nearest the hand's position. */
    static Frets arpeggioOf (const Frets& frets, int type, int root);

    /** The source text of the committed table file. */
    static std::string renderSource (const Tables& tables);

    struct Anchor
    {
        int type, root, position;
        Frets chord;
    };
    static const std::vector<Anchor>& anchors();
    struct ArpAnchor
    {
        int type, root, position;
        Frets arp;
    };
    static const std::vector<ArpAnchor>& arpAnchors();

private:
    static std::vector<Frets> candidates (int type, int root);
    static double score (const Frets& frets, int type);
    static std::array<Frets, 3> choosePositions (int type, int root);
};
