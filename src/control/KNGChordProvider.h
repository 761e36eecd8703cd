#pragma once

#include <array>
#include <cstdint>

/** One chord as the strum keys see it: six frets (lowest string first,
    -1 muted), the frets of its preset shape (no muted strings) and its names
    as indices into the shared note and chord-type tables. */
struct KNGChordShape
{
    std::array<int32_t, 6> frets { { -1, -1, -1, -1, -1, -1 } };
    std::array<int32_t, 6> presetFrets { { 0, 0, 0, 0, 0, 0 } };
    bool isUser = false;           // type "User": nothing recognised or the user's own fingering
    int32_t rootIndex = -1;        // index into NOTE_NAMES, -1 unknown
    int32_t typeIndex = -1;        // index into CHORD_TYPE_NAMES, -1 unknown
    int32_t position = 0;
};

/** What the strum-mode keys need of the chord records: the chord in use,
    the detected-chord slot and chord recognition. The chord slots live in the
    parameter list (KNGChordSlots); without a provider the chord-dependent
    steps do nothing. Audio thread. */
class KNGChordProvider
{
public:
    virtual ~KNGChordProvider() = default;

    /** The chord the strummer plays and the pluck keys pick from. */
    virtual KNGChordShape getActiveChord() const = 0;
    virtual KNGChordShape getDetectedChord() const = 0;
    virtual void setDetectedChord (const KNGChordShape& chord) = 0;

    /** Recognises a chord from held keys (ascending); sets root, type, position
        and frets of result (type "User" when nothing matches). */
    virtual void detectChord (const int32_t* keys, int numKeys, KNGChordShape& result) = 0;

    /** Recomputes the preset index and frets of a chord from its names. */
    virtual void updatePresetIndexAndFrets (KNGChordShape& chord) = 0;
};
