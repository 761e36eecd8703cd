#include "ChordVoicer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace
{
// Type names in table order, with their interval masks (bit k = k semitones above the root).
const char* const typeNames[ChordVoicer::numTypes] = {
    "Maj", "min", "7", "M7", "m7", "sus2", "sus4", "6", "5", "aug", "dim", "add9", "madd9", "m9", "m11", "M9",
    "M7b5", "7#9", "7b5", "7b9", "7sus4", "9", "13", "dim7", "m6", "m7b5", "mM7", "aug7", "7add11", "6/9", "User"
};
const uint32_t typeMasks[ChordVoicer::numTypes] = {
    0x90, 0x88, 0x490, 0x890, 0x488, 0x84, 0xa0, 0x290, 0x80, 0x110, 0x48, 0x94, 0x8c, 0x48c, 0x4a8, 0x894,
    0x850, 0x498, 0x450, 0x492, 0x4a0, 0x494, 0x690, 0x248, 0x288, 0x448, 0x888, 0x510, 0x4b0, 0x294, 0
};

int pitchClass (int note) { return ((note % 12) + 12) % 12; }

struct Shape
{
    int sounding = 0, fretted = 0, minFretted = 99, maxFretted = -1, atMin = 0, interiorMutes = 0, open = 0;
    int lowestString = -1;
};

Shape shapeOf (const ChordVoicer::Frets& f)
{
    Shape s;
    int highest = -1;
    for (int i = 0; i < 6; ++i)
    {
        if (f[(size_t) i] < 0)
            continue;
        ++s.sounding;
        if (s.lowestString < 0)
            s.lowestString = i;
        highest = i;
        if (f[(size_t) i] == 0)
        {
            ++s.open;
            continue;
        }
        ++s.fretted;
        s.minFretted = std::min (s.minFretted, f[(size_t) i]);
        s.maxFretted = std::max (s.maxFretted, f[(size_t) i]);
    }
    for (int i = s.lowestString + 1; i < highest; ++i)
        if (f[(size_t) i] < 0)
            ++s.interiorMutes;
    for (int i = 0; i < 6; ++i)
        if (f[(size_t) i] > 0 && f[(size_t) i] == s.minFretted)
            ++s.atMin;
    return s;
}

/** Fingers the left hand needs: one per fretted note, a barre covering every
    note on the lowest fret. A barre cannot pass over an open string. */
int fingersNeeded (const ChordVoicer::Frets& f, const Shape& s)
{
    if (s.fretted <= 4 || s.atMin < 2)
        return s.fretted;
    int first = -1, last = -1;
    for (int i = 0; i < 6; ++i)
        if (f[(size_t) i] == s.minFretted)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    for (int i = first + 1; i < last; ++i)
        if (f[(size_t) i] == 0)
            return s.fretted;
    return s.fretted - s.atMin + 1;
}

std::set<int> chordTones (int type)
{
    std::set<int> tones { 0 };
    for (int k = 1; k < 12; ++k)
        if ((typeMasks[type] >> k) & 1u)
            tones.insert (k);
    return tones;
}
} // namespace

uint32_t ChordVoicer::maskOfType (int type)
{
    return type >= 0 && type < numTypes ? typeMasks[type] : 0;
}

const std::vector<ChordVoicer::Anchor>& ChordVoicer::anchors()
{
    // The reference chord book's fingerings (type, root, position).
    static const std::vector<Anchor> list = {
        { 0, 0, 0, { -1, 3, 2, 0, 1, 0 } }, { 0, 0, 1, { -1, 3, 5, 5, 5, 3 } }, { 0, 0, 2, { 8, 10, 10, 9, 8, 8 } },
        { 0, 4, 0, { 0, 2, 2, 1, 0, 0 } }, { 0, 4, 1, { -1, -1, 2, 4, 5, 4 } }, { 0, 4, 2, { -1, 7, 9, 9, 9, 7 } },
        { 0, 7, 0, { 3, 2, 0, 0, 0, 3 } }, { 0, 7, 1, { 3, 2, 0, 0, 3, 3 } }, { 0, 7, 2, { 3, 5, 5, 4, 3, 3 } },
        { 1, 9, 0, { -1, 0, 2, 2, 1, 0 } }, { 1, 9, 1, { 5, 7, 7, 5, 5, 5 } }, { 1, 9, 2, { -1, 0, 10, 9, 10, 8 } },
        { 2, 4, 0, { 0, 2, 0, 1, 0, 0 } }, { 2, 4, 1, { 0, 2, 2, 1, 3, 0 } }, { 2, 4, 2, { -1, 7, 9, 7, 9, 7 } },
        { 8, 4, 0, { 0, 2, 2, -1, -1, -1 } }, { 8, 4, 1, { -1, 7, 9, 9, -1, -1 } }, { 8, 4, 2, { -1, -1, 2, 4, 5, -1 } },
    };
    return list;
}

const std::vector<ChordVoicer::ArpAnchor>& ChordVoicer::arpAnchors()
{
    static const std::vector<ArpAnchor> list = {
        { 0, 0, 0, { 3, 3, 2, 0, 1, 0 } }, { 0, 0, 1, { 3, 3, 5, 5, 5, 3 } }, { 0, 0, 2, { 8, 10, 10, 9, 8, 8 } },
        { 1, 9, 0, { 0, 0, 2, 2, 1, 0 } }, { 1, 9, 1, { 5, 7, 7, 5, 5, 5 } }, { 1, 9, 2, { 8, 0, 10, 9, 10, 8 } },
    };
    return list;
}

std::string ChordVoicer::checkVoicing (const Frets& f, int type, int root)
{
    if (type == numTypes - 1)
        return std::all_of (f.begin(), f.end(), [] (int v) { return v == 0; }) ? "" : "user row not all 0";

    const auto tones = chordTones (type);
    const auto s = shapeOf (f);
    if (s.sounding < 3)
        return "fewer than three sounding strings";
    std::set<int> heard;
    for (int i = 0; i < 6; ++i)
    {
        if (f[(size_t) i] < -1 || f[(size_t) i] > maxFret)
            return "fret out of range";
        if (f[(size_t) i] < 0)
            continue;
        const int pc = pitchClass (openStrings[i] + f[(size_t) i] - root);
        if (tones.count (pc) == 0)
            return "string " + std::to_string (i) + " is not a chord tone";
        heard.insert (pc);
    }
    if (pitchClass (openStrings[s.lowestString] + f[(size_t) s.lowestString] - root) != 0)
        return "the bass is not the root";
    for (int t : tones)
        if (heard.count (t) == 0 && ! (t == 7 && tones.size() >= 4))
            return "chord tone " + std::to_string (t) + " missing";
    if (s.fretted > 0 && s.maxFretted - s.minFretted > maxSpan)
        return "fret span too wide";
    if (fingersNeeded (f, s) > 4)
        return "needs more than four fingers";
    return {};
}

std::vector<ChordVoicer::Frets> ChordVoicer::candidates (int type, int root)
{
    const auto tones = chordTones (type);
    std::set<Frets> found;
    for (int base = 1; base + maxSpan <= maxFret; ++base)
    {
        std::array<std::vector<int>, 6> options;
        for (int i = 0; i < 6; ++i)
        {
            options[(size_t) i].push_back (-1);
            if (tones.count (pitchClass (openStrings[i] - root)) != 0)
                options[(size_t) i].push_back (0);
            for (int fret = base; fret <= base + maxSpan; ++fret)
                if (tones.count (pitchClass (openStrings[i] + fret - root)) != 0)
                    options[(size_t) i].push_back (fret);
        }
        Frets f {};
        std::array<size_t, 6> idx {};
        for (;;)
        {
            for (int i = 0; i < 6; ++i)
                f[(size_t) i] = options[(size_t) i][idx[(size_t) i]];
            if (checkVoicing (f, type, root).empty())
                found.insert (f);
            int i = 0;
            while (i < 6 && ++idx[(size_t) i] == options[(size_t) i].size())
                idx[(size_t) i++] = 0;
            if (i == 6)
                break;
        }
    }
    return { found.begin(), found.end() };
}

double ChordVoicer::score (const Frets& f, int type)
{
    const auto s = shapeOf (f);
    const auto tones = chordTones (type);
    bool hasFifth = false;
    int roots = 0;
    for (int i = 0; i < 6; ++i)
        if (f[(size_t) i] >= 0)
        {
            const int pc = pitchClass (openStrings[i] + f[(size_t) i] - openStrings[s.lowestString] - f[(size_t) s.lowestString]);
            hasFifth = hasFifth || pc == 7;
            roots += pc == 0 ? 1 : 0;
        }
    const int region = s.fretted > 0 ? s.minFretted : 0;
    const int span = s.fretted > 0 ? s.maxFretted - s.minFretted : 0;
    double cost = -10.0 * s.sounding + 30.0 * s.interiorMutes + 1.0 * region + 4.0 * span
                  + 3.0 * fingersNeeded (f, s) - 1.0 * std::min (roots, 2);
    if (tones.count (7) != 0 && ! hasFifth)
        cost += 8.0;
    if (region >= 5)
        cost += 8.0 * s.open;   // open strings high up the neck are awkward
    if (s.lowestString >= 3)
        cost += 6.0;            // a bass on the treble strings sounds thin
    return cost;
}

std::array<ChordVoicer::Frets, 3> ChordVoicer::choosePositions (int type, int root)
{
    auto list = candidates (type, root);
    std::stable_sort (list.begin(), list.end(), [type] (const Frets& a, const Frets& b) {
        const double sa = score (a, type), sb = score (b, type);
        return sa != sb ? sa < sb : a < b;
    });

    auto regionOf = [] (const Frets& f) {
        const auto s = shapeOf (f);
        return s.fretted > 0 ? s.minFretted : 0;
    };
    auto maxOf = [] (const Frets& f) { return *std::max_element (f.begin(), f.end()); };
    auto distinct = [&] (const Frets& a, const Frets& b) {
        return shapeOf (a).lowestString != shapeOf (b).lowestString || std::abs (regionOf (a) - regionOf (b)) >= 3;
    };

    std::vector<Frets> chosen;
    // Position 1: the best fingering near the nut, else the lowest one.
    for (auto& f : list)
        if (maxOf (f) <= 4)
        {
            chosen.push_back (f);
            break;
        }
    if (chosen.empty() && ! list.empty())
        chosen.push_back (*std::min_element (list.begin(), list.end(), [&] (const Frets& a, const Frets& b) {
            return regionOf (a) < regionOf (b);
        }));

    // Positions 2 and 3: the best fingerings that differ in bass string or hand position.
    for (bool strict : { true, false })
        for (auto& f : list)
        {
            if (chosen.size() == 3)
                break;
            if (std::find (chosen.begin(), chosen.end(), f) != chosen.end())
                continue;
            if (strict && ! std::all_of (chosen.begin(), chosen.end(), [&] (const Frets& c) { return distinct (c, f); }))
                continue;
            if (strict && regionOf (f) > 12)
                continue;
            chosen.push_back (f);
        }
    while (chosen.size() < 3)
        chosen.push_back (chosen.empty() ? Frets { 0, 0, 0, 0, 0, 0 } : chosen.back());
    if (regionOf (chosen[1]) > regionOf (chosen[2]))
        std::swap (chosen[1], chosen[2]);
    return { chosen[0], chosen[1], chosen[2] };
}

ChordVoicer::Frets ChordVoicer::arpeggioOf (const Frets& f, int type, int root)
{
    const auto tones = chordTones (type);
    const auto s = shapeOf (f);
    const int lo = s.fretted > 0 ? s.minFretted : 0;
    const int hi = s.fretted > 0 ? s.maxFretted : 0;
    Frets out = f;
    for (int i = 0; i < 6; ++i)
    {
        if (f[(size_t) i] >= 0)
            continue;
        int best = 0, bestDistance = 1000;
        for (int fret = 0; fret <= maxFret; ++fret)
        {
            if (tones.count (pitchClass (openStrings[i] + fret - root)) == 0)
                continue;
            const int distance = fret < lo ? lo - fret : (fret > hi ? fret - hi : 0);
            if (distance < bestDistance)
            {
                best = fret;
                bestDistance = distance;
            }
        }
        out[(size_t) i] = best;
    }
    return out;
}

ChordVoicer::Tables ChordVoicer::generate()
{
    Tables t;
    t.chords.assign (numRows, Frets { 0, 0, 0, 0, 0, 0 });
    t.arpeggios.assign (numRows, Frets { 0, 0, 0, 0, 0, 0 });
    for (int type = 0; type < numTypes - 1; ++type)
        for (int root = 0; root < 12; ++root)
        {
            auto three = choosePositions (type, root);
            for (auto& a : anchors())
                if (a.type == type && a.root == root)
                {
                    // A reference fingering takes its position; a generated one
                    // that equals it moves to the freed place.
                    for (auto& f : three)
                        if (f == a.chord)
                            f = three[(size_t) a.position];
                    three[(size_t) a.position] = a.chord;
                }
            for (int p = 0; p < 3; ++p)
            {
                const int row = type * 36 + root * 3 + p;
                t.chords[(size_t) row] = three[(size_t) p];
                t.arpeggios[(size_t) row] = arpeggioOf (three[(size_t) p], type, root);
            }
        }
    return t;
}

std::string ChordVoicer::renderSource (const Tables& t)
{
    static const char* const roots[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    std::string out;
    out += "// Generated by tools/kgrt-make-chords; do not edit.\n"
           "// Regenerate: build the target kgrt-make-chords and run\n"
           "//   kgrt-make-chords src/generators/KVChordPresets.cpp\n"
           "// Row = type x 36 + root x 3 + position; frets from the lowest string.\n\n"
           "#include \"generators/KVChordV1.h\"\n\n";
    auto table = [&] (const char* name, const std::vector<Frets>& rows) {
        out += std::string ("const int32_t KVChordV1::") + name + "[KVChordV1::numPresetRows][6] = {\n";
        for (int r = 0; r < numRows; ++r)
        {
            char line[128];
            const auto& f = rows[(size_t) r];
            std::snprintf (line, sizeof line, "    { %d, %d, %d, %d, %d, %d },", f[0], f[1], f[2], f[3], f[4], f[5]);
            out += line;
            if (r % 3 == 0)
                out += std::string ("  // ") + typeNames[r / 36] + " " + roots[(r % 36) / 3];
            out += "\n";
        }
        out += "};\n";
    };
    table ("chordPresets", t.chords);
    out += "\n";
    table ("arpChordPresets", t.arpeggios);
    return out;
}
