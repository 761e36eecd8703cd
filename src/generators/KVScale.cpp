/*
 * Builds the constant chord table once, during static initialisation, turning each row's short
 * list of semitones above the root into a twelve-entry mask.
 */
#include "generators/KVScale.h"

namespace
{
KVScale make (int id, const char* name, std::initializer_list<int> semitones)
{
    KVScale s;
    s.id = id;
    s.name = name;
    // The mask starts zeroed, so only the listed tones need setting. The values index it unchecked
    // and must stay in 0..11: the ninth of add9 is therefore written as 2, not 14.
    for (int k : semitones)
        s.mask[k] = 1;
    return s;
}
} // namespace

// Each id equals the row's position, which code that uses it as an index relies on, so a new row
// belongs at the end, with numPresets raised.
const KVScale KVScale::scalePresets_[KVScale::numPresets] = {
    make (0, "M", { 0, 4, 7 }),            make (1, "m", { 0, 3, 7 }),
    make (2, "7", { 0, 4, 7, 10 }),        make (3, "M7", { 0, 4, 7, 11 }),
    make (4, "m7", { 0, 3, 7, 10 }),       make (5, "sus2", { 0, 2, 7 }),
    make (6, "sus4", { 0, 5, 7 }),         make (7, "M6", { 0, 4, 7, 9 }),
    make (8, "Power", { 0, 7 }),           make (9, "aug", { 0, 4, 8 }),
    make (10, "dim", { 0, 3, 6 }),         make (11, "add9", { 0, 2, 4, 7 }),
    make (12, "madd9", { 0, 2, 3, 7 }),    make (13, "m9", { 0, 2, 3, 7, 10 }),
    make (14, "m11", { 0, 2, 3, 5, 7, 10 }), make (15, "M9", { 0, 2, 4, 7, 11 }),
    make (16, "M7b5", { 0, 4, 6, 11 }),    make (17, "7#9", { 0, 3, 4, 7, 10 }),
    make (18, "7b5", { 0, 4, 6, 10 }),     make (19, "7b9", { 0, 1, 4, 7, 10 }),
    make (20, "7sus4", { 0, 5, 7, 10 }),   make (21, "9", { 0, 2, 4, 10 }),
    make (22, "13", { 0, 2, 4, 9, 10 }),   make (23, "dim7", { 0, 3, 6, 9 }),
    make (24, "m6", { 0, 3, 7, 9 }),       make (25, "m7b5", { 0, 3, 6, 10 }),
    make (26, "mM7", { 0, 3, 7, 11 }),     make (27, "aug7", { 0, 4, 8, 10 }),
    make (28, "7add11", { 0, 4, 5, 10 }),  make (29, "6/9", { 0, 2, 4, 7, 9 }),
};
