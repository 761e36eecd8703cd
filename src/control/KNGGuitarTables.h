#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The guitar's fixed tables: open strings, sample-group bases, the
    natural-harmonic and slide-out substitutions. Every lookup that takes an
    index computed from a note is guarded: an index outside the table gives
    false (or the neutral value) instead of reading past the end. */
class KNGGuitarTables
{
public:
    static constexpr int numStrings = 6;
    static constexpr int maxFret = 22;
    static constexpr int nhNoteTableSize = 44;
    static constexpr int slideOutTableSize = 46;

    /** Open-string notes of the standard tuning, string 0 the lowest. */
    static const std::array<int32_t, numStrings> GB_OPEN_STRING_NOTES;

    // Natural harmonics by harmonic fret 3, 5, 7, 9, 12: index string * 5 + (fret - 3) / 2.
    static const std::array<int32_t, 30> nhStrings_;
    static const std::array<int32_t, 30> nhFrets_;

    // Natural harmonics by sounding pitch: index pitch - 40.
    static const std::array<int32_t, nhNoteTableSize> nhNoteStrings_;
    static const std::array<int32_t, nhNoteTableSize> nhNoteFrets_;
    static const std::array<int32_t, nhNoteTableSize> nhNotePitchShifts_;

    // Slide-out fret correction: index sounding pitch - string tuning - 43.
    static const std::array<int32_t, slideOutTableSize> soNotePitchShifts_;

    /** True for the harmonic frets 3, 5, 7, 9 and 12. */
    static bool isHarmonicFret (int fret);
    /** Semitones of the harmonic at a harmonic fret above the open string; 0 for other frets. */
    static int harmonicInterval (int fret);

    /** Index into the 44-entry note tables, or -1 when outside. */
    static int nhNoteIndex (int index) { return index >= 0 && index < nhNoteTableSize ? index : -1; }
    /** The slide-out correction k; 0 when the index lies outside the table. */
    static int slideOutShift (int index);

    // Sample groups: group = base - string.
    static bool isLegatoGroup (int group);
    static bool isPalmMuteGroup (int group) { return group >= 62 && group <= 67; }
    static bool isSlideOutGroup (int group) { return group >= 36 && group <= 41; }
    static bool isHammerOrPullGroup (int group) { return group >= 1 && group <= 12; }
    static bool isSustainGroup (int group) { return group >= 79 && group <= 84; }

    /** Whether a group follows pitch bends and the modulation wheel. */
    static bool groupRespondsToBend (int group);
    static bool groupRespondsToMod (int group) { return groupRespondsToBend (group); }

    /** The sample-cycling class of a group: 1 palm mute, 2 artificial harmonic,
        3 pop, 4 slide in, 5 hammer-on, 6 pull-off, 7 slide up, 8 slide down, 0 other. */
    static int cycleClass (int group);
};
