#include "tab/KVTabFileLoader.h"
#include "TabPlayerFixture.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

// Small scores played through the tab player: the notes it sends start where
// the score writes them, at the pitches it writes, and end where it ends them.

namespace
{

/** Reads a file made in memory and plays it from its start for `quarters` host quarters. */
void playFile (TabPlayerFixture& f, const std::vector<uint8_t>& bytes, const char* name, double quarters)
{
    juce::String error;
    auto song = KVTabFileLoader::readData (bytes, name, false, &error);
    ASSERT_NE (song, nullptr) << error;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run ((int) (onsetFramesPerQuarter * quarters));
}

/** A Guitar Pro 3 quarter-note beat with one note on string 1 (or 2) and the note's bytes after its flags. */
std::vector<uint8_t> gp3Beat (int noteFlags, std::vector<uint8_t> note, int duration = 0, int stringMask = 0x40)
{
    std::vector<uint8_t> b { 0x00, (uint8_t) duration, (uint8_t) stringMask, (uint8_t) noteFlags };
    b.insert (b.end(), note.begin(), note.end());
    return b;
}

std::vector<uint8_t> joined (std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> r;
    for (auto& p : parts)
        r.insert (r.end(), p.begin(), p.end());
    return r;
}

KVTabNote writtenNote (int string, int fret)
{
    KVTabNote n;
    n.string = string;
    n.value = fret;
    return n;
}

/** Whether a note-off follows a note-on of the same string and fret in the frame that started it. */
bool cutAtItsStart (const RecordingControlModule& c, std::string& which)
{
    for (size_t a = 0; a < c.sent.size(); ++a)
    {
        const auto& on = c.sent[a];
        if (on.type != KVCtrlMsg::NoteOn)
            continue;
        for (size_t b = a + 1; b < c.sent.size() && c.sent[b].frame == on.frame; ++b)
            if ((c.sent[b].type == KVCtrlMsg::NoteOff || c.sent[b].type == KVCtrlMsg::ReleaseString)
                && c.sent[b].string == on.string && c.sent[b].fret == on.fret)
            {
                which = "string " + std::to_string (on.string) + " fret " + std::to_string (on.fret) + " at frame "
                        + std::to_string (on.frame);
                return true;
            }
    }
    return false;
}
}

TEST (TabScore, GraceNotesSoundBeforeOrOnTheBeatAsTheFileWritesThem)
{
    // Quarters on string 1: fret 3, then fret 5 with a grace note on fret 3
    // (the previous note's fret), then fret 3 twice.
    using TabTestFiles::GpxBeat;
    const std::vector<uint8_t> gp3 = TabTestFiles::makeGP3Raw (
        { { 0x03, 4, 4 } }, 0,
        { { 4, joined ({ gp3Beat (0x20, { 1, 3 }),
                         gp3Beat (0x28, { 1, 5, 0x10, 3, 6, 0, 3 }),   // grace: fret 3, dynamic, transition, a sixteenth
                         gp3Beat (0x20, { 1, 3 }), gp3Beat (0x20, { 1, 3 }) }) } });
    auto gpx = [] (const char* when) {
        const std::string grace = std::string ("<GraceNotes>") + when + "</GraceNotes>";
        return TabTestFiles::makeGpx ({ { { 4, { { 1, 3 } } }, { 16, { { 1, 3 } }, grace }, { 4, { { 1, 5 } } },
                                          { 4, { { 1, 3 } } }, { 4, { { 1, 3 } } } } });
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* file;
        double grace, main;   // quarters
    };
    const Case cases[] = {
        { "Guitar Pro 3: before the beat", gp3, "grace.gp3", 0.75, 1.0 },
        { "GPX: before the beat", gpx ("BeforeBeat"), "before.gpx", 0.75, 1.0 },
        { "GPX: on the beat", gpx ("OnBeat"), "on.gpx", 1.0, 1.25 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        playFile (f, c.bytes, c.file, 5.0);
        const auto got = onsets (f.control);
        ASSERT_GE (got.size(), 5u);
        EXPECT_EQ (got[1].fret, 3);
        EXPECT_NEAR (got[1].quarter, c.grace, 1e-3);
        EXPECT_EQ (got[2].fret, 5);
        EXPECT_NEAR (got[2].quarter, c.main, 1e-3);
        EXPECT_NEAR (got[3].quarter, 2.0, 1e-3);
        // The grace repeats the fret that sounded before it: the earlier
        // note's end must not cut it as it starts.
        std::string which;
        EXPECT_FALSE (cutAtItsStart (f.control, which)) << which;
    }
}

TEST (TabScore, ANoteTheNextBeatStartsIsNotCutByTheEndOfTheNoteBeforeIt)
{
    // The first beat plays string 1 fret 3; the second starts fret 3 again on
    // that string in another way, while its first voice plays something else.
    struct Case
    {
        const char* name;
        std::function<void (KVTabBeat&)> secondBeat;
    };
    const std::vector<Case> cases {
        { "a grace note on the previous fret", [] (KVTabBeat& b) {
              b.voices[0].notes = { writtenNote (1, 5) };
              b.voices[0].notes[0].effect.grace = true;
              b.voices[0].notes[0].effect.graceFret = 3;
          } },
        { "a grace note before a dead note", [] (KVTabBeat& b) {
              b.voices[0].notes = { writtenNote (1, 0) };
              b.voices[0].notes[0].effect.deadNote = true;
              b.voices[0].notes[0].effect.grace = true;
              b.voices[0].notes[0].effect.graceFret = 3;
              b.hasDeadNote = true;
          } },
        { "a second voice's note", [] (KVTabBeat& b) {
              b.voices[0].notes = { writtenNote (2, 1) };
              b.voices[1].duration.value = 4;
              b.voices[1].notes = { writtenNote (1, 3) };
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        auto song = makeSong ({ { 4, 4, 4, 4 } });
        auto& beats = song->tracks[0].measures[0].beats;
        beats[0].voices[0].notes = { writtenNote (1, 3) };
        c.secondBeat (beats[1]);
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start();
        f.run ((int) (onsetFramesPerQuarter * 3));
        const auto got = onsets (f.control);
        ASSERT_TRUE (std::any_of (got.begin(), got.end(), [] (const Onset& s) {
            return s.fret == 3 && std::abs (s.quarter - 1.0) < 1e-3;
        }));
        std::string which;
        EXPECT_FALSE (cutAtItsStart (f.control, which)) << which;
    }
}

TEST (TabScore, ATieFromBarsBackSoundsTheFretWrittenOnIt)
{
    // Whole notes: string 1 fret 7, string 2 fret 5, then a note on string 1
    // marked tied, whose latest note lies two bars back, with a fret stored on
    // it; then one tied with the fret left 0, which continues the fret before
    // it. A tie reaches back one bar at most: the third note is struck at its
    // stored fret (the open string too, not the far note's 7), with the
    // sustain key switch like any struck note, and the far note ties nothing.
    for (int stored : { 9, 0 })
    {
        SCOPED_TRACE (stored);
        const auto bytes = TabTestFiles::makeGP3Raw (
            { { 0x03, 4, 4 }, { 0 }, { 0 }, { 0 } }, 0,
            { { 1, gp3Beat (0x20, { 1, 7 }, -2) }, { 1, gp3Beat (0x20, { 1, 5 }, -2, 0x20) },
              { 1, gp3Beat (0x20, { 2, (uint8_t) stored }, -2) }, { 1, gp3Beat (0x20, { 2, 0 }, -2) } });

        juce::String error;
        const auto song = KVTabFileLoader::readData (bytes, "tie.gp3", false, &error);
        ASSERT_NE (song, nullptr) << error;
        const auto& measures = song->tracks[0].measures;
        EXPECT_FALSE (measures[0].beats[0].voices[0].notes[0].tieOrigin);
        EXPECT_FALSE (measures[2].beats[0].voices[0].notes[0].tied);
        EXPECT_TRUE (measures[3].beats[0].voices[0].notes[0].tied);

        TabPlayerFixture f;
        playFile (f, bytes, "tie.gp3", 17.0);
        const auto got = onsets (f.control);
        ASSERT_EQ (got.size(), 3u);
        EXPECT_NEAR (got[2].quarter, 8.0, 1e-3);
        EXPECT_EQ (got[2].string, 5);
        EXPECT_EQ (got[2].fret, stored);   // held on into the last bar, not struck again

        const int bar3 = (int) (8.0 * onsetFramesPerQuarter);
        const bool sustainKey = std::any_of (f.control.sent.begin(), f.control.sent.end(), [bar3] (const RecordingControlModule::Sent& s) {
            return s.type == -1 && s.midiStatus == 0x90 && s.midiNote == 24 && std::abs (s.frame - bar3) <= 22;
        });
        EXPECT_TRUE (sustainKey);
    }
}

TEST (TabScore, ANoteEndsAtItsWrittenLengthWhenNothingIsWrittenAfterIt)
{
    // Each measure's beats hold one note on string 1, at the measure's index as fret.
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> measures;
        double end;   // where the first measure's note ends, in quarters
    };
    const Case cases[] = {
        { "the unwritten rest of an incomplete measure", { { 4 }, { 4 } }, 1.0 },
        { "a whole measure before an empty one", { { 1 }, {}, { 4 } }, 4.0 },
        { "a half note that leaves its measure's last quarter unwritten", { { 4, 2 }, { 4 } }, 3.0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        ASSERT_TRUE (f.player.setSong (makeSong (c.measures)));
        f.start();
        f.run ((int) (onsetFramesPerQuarter * 13));
        double end = -1.0;
        for (auto& s : f.control.sent)
            if (s.type == KVCtrlMsg::NoteOff && s.string == 5 && s.fret == 0)
            {
                end = s.frame / onsetFramesPerQuarter;
                break;
            }
        EXPECT_NEAR (end, c.end, 1e-3);
    }
}

TEST (TabScore, ANoteTiedOutOfAnIncompleteMeasureSoundsToTheEndOfItsTies)
{
    // 4/4 measures of string 1. The first played measure is incomplete: an
    // eighth rest and a half note on fret 5 (its last eighth unwritten). The
    // half note is tied into the next measures; it sounds, struck once, until
    // the tie chain ends, across the rest left unwritten, and the notes after
    // the chain keep their places. Each note here: its fret, where it starts
    // and where it ends (its first note-off), in quarters.
    using Span = std::tuple<int, double, double>;
    const auto rest8 = std::vector<uint8_t> { 0x40, 0x02, 0x01, 0x00 };
    const auto half5 = gp3Beat (0x20, { 1, 5 }, -1);
    auto tied = [] (int duration) { return gp3Beat (0x20, { 2, 0 }, duration); };   // fret taken from the tie
    auto note = [] (int fret, int duration) { return gp3Beat (0x20, { 1, (uint8_t) fret }, duration); };
    const std::vector<uint8_t> fourFour { 0x03, 4, 4 };
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> headers;
        std::vector<std::pair<int, std::vector<uint8_t>>> measures;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases {
        { "the song's last notes", { fourFour, { 0 }, { 0 } },
          { { 2, joined ({ rest8, half5 }) }, { 1, tied (-2) }, { 1, tied (-2) } },
          { { 5, 0.5, 12.0 } } },
        { "in the middle of the song, the chain ending on a beat", { fourFour, { 0 }, { 0 }, { 0 } },
          { { 2, joined ({ rest8, half5 }) }, { 1, tied (-2) }, { 2, joined ({ tied (-1), note (7, -1) }) }, { 1, note (3, 0) } },
          { { 5, 0.5, 10.0 }, { 7, 10.0, 12.0 }, { 3, 12.0, 13.0 } } },
        { "in the middle of the song, the chain ending in an incomplete measure", { fourFour, { 0 }, { 0 } },
          { { 2, joined ({ rest8, half5 }) }, { 1, tied (-1) }, { 1, note (7, 0) } },
          { { 5, 0.5, 6.0 }, { 7, 8.0, 9.0 } } },
        // Repeated once: the first pass leads back to the whole note, which
        // does not continue the tie, so the half note ends where it is written.
        { "a repeat leads back before the tied measure", { { 0x07, 4, 4 }, { 0x08, 1 }, { 0 } },
          { { 1, note (3, -2) }, { 2, joined ({ rest8, half5 }) }, { 1, tied (-2) } },
          { { 3, 0.0, 4.0 }, { 5, 4.5, 6.5 }, { 3, 8.0, 12.0 }, { 5, 12.5, 20.0 } } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        playFile (f, TabTestFiles::makeGP3Raw (c.headers, 0, c.measures), "tie.gp3", 24.0);
        ASSERT_TRUE (f.playerLeft) << "the song ends";
        std::vector<Span> got;
        const auto& sent = f.control.sent;
        for (size_t k = 0; k < sent.size(); ++k)
        {
            if (sent[k].type != KVCtrlMsg::NoteOn)
                continue;
            double end = -1.0;
            for (size_t j = k + 1; j < sent.size() && end < 0.0; ++j)
                if ((sent[j].type == KVCtrlMsg::NoteOff || sent[j].type == KVCtrlMsg::ReleaseAllShort)
                    && (sent[j].string == sent[k].string || sent[j].string < 0) && (sent[j].fret == sent[k].fret || sent[j].fret < 0))
                    end = sent[j].frame / onsetFramesPerQuarter;
            got.push_back ({ sent[k].fret, sent[k].frame / onsetFramesPerQuarter, end });
        }
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k)
        {
            SCOPED_TRACE (k);
            EXPECT_EQ (std::get<0> (got[k]), std::get<0> (c.expected[k]));
            EXPECT_NEAR (std::get<1> (got[k]), std::get<1> (c.expected[k]), 1e-3);
            EXPECT_NEAR (std::get<2> (got[k]), std::get<2> (c.expected[k]), 1e-3);
        }
    }
}

TEST (TabScore, TempoChangesInsideABarTakeEffectWhereTheyStand)
{
    // Quarters at 120 bpm; halfway through the first bar the tempo falls to
    // 60; in the second it is 120 again from its second beat and 240 from its fourth.
    auto change = [] (int bar, const char* position, int tempo) {
        return "<Automation><Type>Tempo</Type><Bar>" + std::to_string (bar) + "</Bar><Position>" + position
               + "</Position><Value>" + std::to_string (tempo) + " 2</Value></Automation>";
    };
    using TabTestFiles::GpxBeat;
    const std::vector<GpxBeat> quarters { { 4, { { 1, 0 } } }, { 4, { { 1, 2 } } }, { 4, { { 1, 4 } } }, { 4, { { 1, 5 } } } };
    const auto bytes = TabTestFiles::makeGpx ({ quarters, quarters }, false, 120,
                                              change (0, "0.5", 60) + change (1, "0.25", 120) + change (1, "0.75", 240));
    TabPlayerFixture f;
    playFile (f, bytes, "tempo.gpx", 12.0);
    const auto got = onsets (f.control);
    const std::vector<double> expected { 0, 1, 2, 4, 6, 8, 9, 10 };
    ASSERT_EQ (got.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (got[k].quarter, expected[k], 1e-3) << k;
}

TEST (TabScore, ARetunedChordKeepsEveryNoteOnAStringOfItsOwn)
{
    // The fifth string tuned down to E (beyond the tuners, which reach G):
    // its fret 2 (F#) is below it, while the sixth string's fret 5 (A) stands
    // on the string it would move to. Both sound: the A on the fifth string,
    // the F# on the sixth.
    auto song = makeSong ({ { 1 } });
    auto& track = song->tracks[0];
    track.strings[4].value = 40;
    track.measures[0].beats[0].voices[0].notes = { writtenNote (6, 5), writtenNote (5, 2) };
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    EXPECT_TRUE (f.player.describeUnplayedNotes().isEmpty()) << f.player.describeUnplayedNotes();
    f.start();
    f.run ((int) (onsetFramesPerQuarter * 2));
    const auto got = onsets (f.control);
    ASSERT_EQ (got.size(), 2u);
    std::set<std::pair<int, int>> placed;   // string index, fret
    for (auto& s : got)
        placed.insert ({ s.string, s.fret });
    // The tuners leave the fifth string (index 1) at G (43) and the sixth (index 0) at E (40).
    const std::set<std::pair<int, int>> expected { { 0, 2 }, { 1, 2 } };
    EXPECT_EQ (placed, expected);
    std::string which;
    EXPECT_FALSE (cutAtItsStart (f.control, which)) << which;
}

TEST (TabScore, ASecondVoicesStrokeWhereTheFirstVoiceRestsIsStrummed)
{
    // The first voice rests a quarter; the second voice strums a down stroke
    // (a sixteenth at 120 bpm: 125 ms) over strings 3, 2 and 1, then the first voice plays.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4 } });
    auto& beat = song->tracks[0].measures[0].beats[0];
    beat.voices[0].notes.clear();
    beat.voices[1].duration.value = 4;
    beat.voices[1].notes = { writtenNote (1, 0), writtenNote (2, 1), writtenNote (3, 0) };
    beat.effect.strokeDirection = 2;
    beat.effect.strokeValue = 16;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run ((int) (onsetFramesPerQuarter * 0.9));
    const auto on = f.control.notesOn();
    ASSERT_EQ (on.size(), 3u);
    const std::vector<int> lowestFirst { 3, 4, 5 };
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (on[k].string, lowestFirst[k]);
        EXPECT_NEAR (on[k].frame, (double) k * 126.0 / 3.0 * 44.1, 3.0);   // spread evenly over the strum
    }
}

TEST (TabScore, ASecondVoicesNoteTiedToNothingIsStruck)
{
    // Tie.gp5, bar 1: the second voice's first note, the open B string on the
    // third beat, is marked tied with no note before it on its string; the
    // fourth beat's tied open B continues it to the end of the bar.
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (TabTestFiles::readAny (TabTestFiles::file ("Tie.gp5"))));
    f.start();
    f.run ((int) (onsetFramesPerQuarter * 4.5));
    constexpr int bString = 4;   // the second string, counted from the lowest
    std::vector<std::pair<int, double>> onB, offB;   // fret, quarter
    for (auto& s : f.control.sent)
        if (s.string == bString && (s.type == KVCtrlMsg::NoteOn || s.type == KVCtrlMsg::NoteOff))
            (s.type == KVCtrlMsg::NoteOn ? onB : offB).push_back ({ s.fret, s.frame / onsetFramesPerQuarter });
    ASSERT_EQ (onB.size(), 1u);
    EXPECT_EQ (onB[0].first, 0);
    EXPECT_NEAR (onB[0].second, 2.0, 1e-3);
    ASSERT_EQ (offB.size(), 1u);
    EXPECT_NEAR (offB[0].second, 4.0, 1e-3);
}
