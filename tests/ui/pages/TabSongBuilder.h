#pragma once

#include "tab/KVTabSong.h"

#include <initializer_list>

/** Small hand-built songs for the tab page tests. */
namespace tabsongs
{
struct NoteSpec
{
    int string = 1;
    int fret = 0;
    int velocity = 95;
};

/** A beat of one note value with the given notes (none: a rest). */
inline KVTabBeat beat (int value, std::initializer_list<NoteSpec> notes = { { 1, 3 } })
{
    KVTabBeat b;
    b.voices[0].duration.value = value;
    for (const auto& n : notes)
    {
        KVTabNote note;
        note.string = n.string;
        note.value = n.fret;
        note.velocity = n.velocity;
        b.voices[0].notes.push_back (note);
    }
    return b;
}

inline KVTabMeasure measure (std::vector<KVTabBeat> beats, int numerator = 4)
{
    KVTabMeasure m;
    m.header.timeSignature.numerator = numerator;
    m.header.timeSignature.denominator.value = 4;
    m.beats = std::move (beats);
    return m;
}

/** A six-string track of the measures, laid out as the song readers lay it out. */
inline KVTabTrack track (std::vector<KVTabMeasure> measures)
{
    KVTabTrack t;
    for (int i = 0; i < 6; ++i)
        t.strings.push_back ({ i + 1, std::vector<int> { 64, 59, 55, 50, 45, 40 }[(size_t) i] });
    int x = 8;
    for (size_t i = 0; i < measures.size(); ++i)
    {
        auto& m = measures[i];
        m.header.number = (int) i + 1;
        m.x = x;
        x += i == 0 ? 43 : 20;
        for (auto& b : m.beats)
        {
            b.x = x;
            x += 22;
        }
    }
    t.measures = std::move (measures);
    t.layoutWidth = x + 11;
    return t;
}

/** A song of `count` tracks; the tracks listed in `drums` are percussion. */
inline std::unique_ptr<KVTabSong> song (int count, std::initializer_list<int> drums = {})
{
    auto s = std::make_unique<KVTabSong>();
    s->title = "\x05Intro";
    s->tabAuthor = "\x03" "Ann";
    s->tempo = 96;
    for (int i = 0; i < count; ++i)
    {
        s->tracks.push_back (track ({ measure ({ beat (4), beat (4), beat (4), beat (4) }),
                                      measure ({ beat (2), beat (2) }) }));
        for (int d : drums)
            if (d == i)
                s->tracks.back().percussion = true;
    }
    return s;
}
} // namespace tabsongs
