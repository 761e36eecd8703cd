#pragma once

#include "control/KNGChordProvider.h"
#include "generators/KVChordV1.h"

#include <array>

class KNGParameterList;

/** The strum page's chord bank as the engine plays it: 24 chord slots and the
    detected chord, rebuilt from the root, type and position parameters. The
    strummer's chord pointer points into these records; the control module
    reads them through the KNGChordProvider interface.

    Rebuilding and the provider run on the audio thread (the list queues
    changes made elsewhere), or on any thread before the engine first runs. */
class KNGChordSlots final : public KNGChordProvider
{
public:
    static constexpr int numBankSlots = 24;
    static constexpr int detectedSlot = 24;
    static constexpr int numSlots = 25;
    static constexpr int userType = 30;        // "User" in CHORD_TYPE_NAMES

    static constexpr int firstRootId = 327;    // "S-Chord Root 1"; 351 the detected chord's
    static constexpr int firstTypeId = 352;    // "S-Chord Type 1"; 376
    static constexpr int firstPositionId = 377; // "S-Chord Pos 1"; 401
    static constexpr int chordModeId = 28;
    static constexpr int chordIndexId = 404;

    explicit KNGChordSlots (KNGParameterList& list);

    KVChordV1& operator[] (int slot) { return slots[(size_t) slot]; }
    const KVChordV1& operator[] (int slot) const { return slots[(size_t) slot]; }

    /** Names and position from the slot's parameters; the frets from the
        preset tables unless the chord is the user's own (type "User" or
        position 3). Returns false for a slot outside 0..24. */
    bool rebuild (int slot);

    /** One semitone of the bank's transposition for the slots 0..23: roots
        move by one (wrapping), user fingerings move their frets. Only the
        slot records change; the caller stores the root parameters. */
    void shiftUserFrets (int slot, bool up);

    /** The slot the strummer plays: the detected chord in detect mode, else the selected slot. */
    int activeSlotIndex() const;

    // KNGChordProvider (audio thread).
    KNGChordShape getActiveChord() const override;
    KNGChordShape getDetectedChord() const override;
    void setDetectedChord (const KNGChordShape& chord) override;
    void detectChord (const int32_t* keys, int numKeys, KNGChordShape& result) override;
    void updatePresetIndexAndFrets (KNGChordShape& chord) override;

    static KNGChordShape toShape (const KVChordV1& chord);
    static void fromShape (const KNGChordShape& shape, KVChordV1& chord);

private:
    KNGParameterList& list;
    std::array<KVChordV1, numSlots> slots;
};
