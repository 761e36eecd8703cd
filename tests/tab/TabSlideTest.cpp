// Slides as a guitarist plays them: a shift or legato slide runs while its
// note sounds and reaches the next note on the string on that note's beat;
// slides in and out keep their place in the beat whatever the song's tempo.

#include "TabPlayerFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr int framesPerQuarter = 22050;   // 120 bpm at 44100 Hz
constexpr double framesPerMs = 44.1;

/** A measure of `value` notes on string 1, the first sliding from `from` into the second at `to`. */
std::unique_ptr<KVTabSong> slideSong (int value, int from, int to, int slideType)
{
    auto song = makeSong ({ std::vector<int> (4, value) });
    auto& beats = song->tracks[0].measures[0].beats;
    beats[0].voices[0].notes[0].value = from;
    beats[0].voices[0].notes[0].effect.slide = true;
    beats[0].voices[0].notes[0].effect.slideType = slideType;
    beats[0].hasSlide = true;
    beats[0].slideType = slideType;
    beats[1].voices[0].notes[0].value = to;
    for (size_t k = 2; k < beats.size(); ++k)
        beats[k].voices[0].notes[0].value = 0;
    return song;
}

struct Sent
{
    int frame;
    std::string what;   // "k28" for MIDI note 28, "on8/95" for a note-on at fret 8 with velocity 95
};

std::vector<Sent> sentUpTo (const RecordingControlModule& c, int lastFrame)
{
    std::vector<Sent> r;
    for (auto& s : c.sent)
    {
        if (s.frame > lastFrame)
            break;
        if (s.type == -1 && s.midiStatus == 0x90 && s.midiNote >= 25 && s.midiNote <= 29)
            r.push_back ({ s.frame, "k" + std::to_string (s.midiNote) });
        else if (s.type == KVCtrlMsg::NoteOn)
            r.push_back ({ s.frame, "on" + std::to_string (s.fret) + "/" + std::to_string (s.velocity) });
    }
    return r;
}

/** The instrument's time for a slide over `frets` frets asked at `velocity`:
    its notes come 4 ms quicker each, down to 16 ms, from 143 - velocity ms. */
double slideMs (int velocity, int frets)
{
    double ms = 0.0;
    for (int pace = 143 - velocity, k = 1; k < frets; ++k)
        ms += pace >= 20 ? (pace -= 4) : pace;
    return ms;
}
}

TEST (TabSlides, ShiftAndLegatoSlidesReachTheNextNoteOnItsBeat)
{
    // Slides from fret 3 into fret 8 (the instrument slides over the five
    // frets), in quarters and in eighths; the slide starts so that its last
    // fret comes 2 ms before the next beat. In eighths the note's velocity
    // is too slow for the second half of the beat, so the slide goes faster.
    struct Case
    {
        const char* name;
        int value, slideType, velocity;
        bool strikesTarget;
    };
    const std::vector<Case> cases {
        { "shift, quarters", 4, 0, 95, true },
        { "legato, quarters", 4, 1, 95, false },
        { "shift, eighths", 8, 0, 0, true },
        { "legato, eighths", 8, 1, 0, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        ASSERT_TRUE (f.player.setSong (slideSong (c.value, 3, 8, c.slideType)));
        f.start();
        const int beat = framesPerQuarter * 4 / c.value;
        f.run (beat + 100);

        int velocity = c.velocity;
        if (velocity == 0)
        {
            // The slowest pace that fits the second half of the beat.
            velocity = 95;
            while (slideMs (velocity, 5) > beat / 2 / framesPerMs)
                ++velocity;
        }
        const double slideStart = beat - (slideMs (velocity, 5) + 2.0) * framesPerMs;
        const auto got = sentUpTo (f.control, beat + 100);
        std::vector<std::string> expected { "on3/95", "k28", "on8/" + std::to_string (velocity) };
        if (c.strikesTarget)
            expected.push_back ("on8/95");
        ASSERT_EQ (got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ (got[k].what, expected[k]) << k;
        EXPECT_NEAR (got[1].frame, slideStart, 1.0);
        EXPECT_EQ (got[2].frame, got[1].frame);
        if (c.strikesTarget)
            EXPECT_EQ (got[3].frame, beat);   // struck on its beat, with the plain articulation
    }
}

TEST (TabSlides, ShortSlidesAndSlidesWithoutATargetPlayOnTheBeat)
{
    // Two frets: the instrument's own legato slide plays on the next beat.
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (slideSong (4, 5, 7, 1)));
    f.start();
    f.run (framesPerQuarter + 100);
    auto got = sentUpTo (f.control, framesPerQuarter + 100);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[1].what, "k28");
    EXPECT_EQ (got[1].frame, framesPerQuarter);
    EXPECT_EQ (got[2].what, "on7/95");
    EXPECT_EQ (got[2].frame, framesPerQuarter);

    // A slide into a rest, or into the same fret, slides nowhere.
    for (int to : { -1, 5 })
    {
        TabPlayerFixture g;
        auto song = slideSong (4, 5, to, 0);
        if (to < 0)
            song->tracks[0].measures[0].beats[1].voices[0].notes.clear();
        ASSERT_TRUE (g.player.setSong (std::move (song)));
        g.start();
        g.run (framesPerQuarter - 10);
        EXPECT_EQ (sentUpTo (g.control, framesPerQuarter).size(), 1u) << to;
    }
}

TEST (TabSlides, SlidesOutAndInKeepTheirPlaceInTheBeatAtAnyTempo)
{
    // A quarter note sliding out downwards sounds the slide-out key half way
    // through its beat; sliding out upwards, the upper note comes 0.1 quarter
    // after that and ends 0.1 quarter later; sliding in from above, the
    // written note comes 0.1 quarter after the note above it. A quarter of
    // the song lasts one of the host's at 120 bpm, half of one where the song
    // doubles its tempo, and two where the player runs at half the host's
    // tempo (its tempo relation off).
    for (auto& c : tempoCases())
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        auto song = makeSong ({ { 4, 4, 4, 4 } });
        auto& beats = song->tracks[0].measures[0].beats;
        if (c.tempoChange > 0)
            beats[0].mixTableChange.tempo = c.tempoChange;
        auto slide = [&] (size_t k, int type, int fret) {
            auto& n = beats[k].voices[0].notes[0];
            n.value = fret;
            n.effect.slide = true;
            n.effect.slideType = type;
            beats[k].hasSlide = true;
            beats[k].slideType = type;
        };
        slide (0, 2, 7);
        slide (1, 3, 7);
        slide (2, 5, 7);
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start (c.playerStep);
        const double q = c.songQuarter * framesPerQuarter;
        f.run ((int) (3.5 * q));

        auto frameOf = [&] (auto match) {
            for (auto& s : f.control.sent)
                if (match (s))
                    return s.frame;
            return -1;
        };
        EXPECT_NEAR (frameOf ([] (auto& s) { return s.type == -1 && s.midiNote == 27 && s.midiStatus == 0x90; }), 0.5 * q, 1.0);
        EXPECT_NEAR (frameOf ([] (auto& s) { return s.type == KVCtrlMsg::NoteOn && s.fret == 11; }), 1.6 * q, 1.0);
        EXPECT_NEAR (frameOf ([] (auto& s) { return s.type == KVCtrlMsg::NoteOff && s.fret == 11; }), 1.7 * q, 1.0);
        EXPECT_NEAR (frameOf ([] (auto& s) { return s.type == KVCtrlMsg::NoteOn && s.fret == 7 && s.group == 29; }), 2.1 * q, 1.0);
    }
}
