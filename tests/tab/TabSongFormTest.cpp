#include "tab/KVTabSongForm.h"
#include "TabPlayerFixture.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <map>

// Songs play as written: the measures' order, their lengths, tempo and the
// notes' own timing, read back from what the player sends, in quarters.

namespace
{

std::vector<int> order (const KVTabSong& song)
{
    return KVTabSongForm::of (song).order;
}

void mark (KVTabSong& song, int m, bool open, int close, int alternative)
{
    for (auto* h : { &song.measureHeaders[(size_t) m], &song.tracks[0].measures[(size_t) m].header })
    {
        h->repeatOpen = open;
        h->repeatClose = close;
        h->repeatAlternative = alternative;
    }
}

std::vector<int> playedFrets (const TabPlayerFixture& f)
{
    std::vector<int> r;
    for (auto& s : f.control.notesOn())
        r.push_back (s.fret);
    return r;
}
}

TEST (TabSongForm, RepeatsEndingsAndDirectionsGiveTheWrittenOrder)
{
    using D = KVTabDirection;
    struct Case
    {
        const char* name;
        int measures;
        std::vector<std::tuple<int, bool, int, int>> repeats;   // measure, open, close, endings
        std::vector<std::pair<D, int>> directions;
        std::vector<int> expected;
    };
    const std::vector<Case> cases {
        { "plain", 3, {}, {}, { 0, 1, 2 } },
        { "repeat twice more", 3, { { 1, true, 2, 0 } }, {}, { 0, 1, 1, 1, 2 } },
        { "closing sign without opening", 3, { { 1, false, 1, 0 } }, {}, { 0, 1, 0, 1, 2 } },
        { "two endings", 4, { { 0, true, 0, 0 }, { 1, false, 1, 1 }, { 2, false, 0, 2 } }, {}, { 0, 1, 0, 2, 3 } },
        // Four passes by the closing sign: the endings play on theirs, and the
        // bar without a mark after ending 2 belongs to it, up to the closing
        // sign; the fourth pass has no ending. Guitar Pro plays such a bar as
        // part of the ending before it (files built in Guitar Pro show it, and
        // an independent player's own playback test pins that order); the
        // bracket need not be drawn over it.
        { "endings 1.3. and 2., four passes", 5, { { 0, true, 0, 0 }, { 1, false, 0, 5 }, { 2, false, 0, 2 }, { 3, false, 3, 0 } }, {},
          { 0, 1, 0, 2, 3, 0, 1, 0, 4 } },
        // A first ending two bars long, marked on its first bar only: both
        // bars play on the first pass alone.
        { "a two-bar first ending marked once", 5, { { 0, true, 0, 0 }, { 1, false, 0, 1 }, { 2, false, 1, 0 }, { 3, false, 0, 2 } }, {},
          { 0, 1, 2, 0, 3, 4 } },
        // The first closing sign repeats inside each pass of the second; the
        // second passes twice and leads back although the first pass skips
        // its bar; its ending 3 lies beyond the two passes and plays on the last.
        { "an inner repeat and an ending beyond the passes", 3, { { 0, false, 1, 0 }, { 1, false, 1, 4 } }, {},
          { 0, 0, 0, 0, 1, 2 } },
        // Without a closing sign nothing repeats, and every ending plays once.
        { "endings without a closing sign", 4, { { 0, true, 0, 0 }, { 1, false, 0, 1 }, { 2, false, 0, 2 } }, {}, { 0, 1, 2, 3 } },
        { "da capo al fine", 4, {}, { { D::fine, 1 }, { D::daCapoAlFine, 3 } }, { 0, 1, 2, 3, 0, 1 } },
        { "dal segno al coda", 6, {}, { { D::segno, 1 }, { D::daCoda, 2 }, { D::daSegnoAlCoda, 3 }, { D::coda, 5 } },
          { 0, 1, 2, 3, 1, 2, 5 } },
        // After a jump the repeats play their last pass only.
        { "da capo over a repeat", 3, { { 0, true, 1, 0 } }, { { D::daCapo, 2 } }, { 0, 0, 1, 2, 0, 1, 2 } },
        { "a jump to a missing sign", 3, {}, { { D::daSegno, 1 } }, { 0, 1, 2 } },
        // After the first jump no other Da Capo or Dal Segno is followed.
        { "Da Capo, then Dal Segno", 4, {}, { { D::segno, 1 }, { D::daCapo, 2 }, { D::daSegno, 3 } }, { 0, 1, 2, 0, 1, 2, 3 } },
        { "Dal Segno al Coda, then Da Capo al Fine", 6, {},
          { { D::segno, 1 }, { D::daCoda, 2 }, { D::daSegnoAlCoda, 3 }, { D::fine, 4 }, { D::coda, 4 }, { D::daCapoAlFine, 5 } },
          { 0, 1, 2, 3, 1, 2, 4, 5 } },
        // A jump inside a repeat acts on the repeat's last pass.
        { "Da Capo on a repeated bar", 3, { { 0, true, 0, 0 }, { 1, false, 1, 0 } }, { { D::daCapo, 1 } }, { 0, 1, 0, 1, 0, 1, 2 } },
        // The coda plays its own repeat.
        { "a repeat in the coda", 5, { { 3, true, 1, 0 } }, { { D::segno, 0 }, { D::daCoda, 1 }, { D::daSegnoAlCoda, 2 }, { D::coda, 3 } },
          { 0, 1, 2, 0, 1, 3, 3, 4 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto song = makeSong (std::vector<std::vector<int>> ((size_t) c.measures, std::vector<int> { 4 }), 1);
        for (auto& [m, open, close, endings] : c.repeats)
            mark (*song, m, open, close, endings);
        for (auto& [d, m] : c.directions)
            song->directions[(size_t) d] = m;
        EXPECT_EQ (order (*song), c.expected);
    }
}

TEST (TabSongForm, RealFilesPlayTheirEndingsAndDirections)
{
    // A repeat opened on bar 1, endings 1.3. on bar 2 and 2. on bar 3, bar 4
    // without an ending closes it four times. Bar 4 follows ending 2 up to the
    // closing sign and belongs to it: Guitar Pro plays it on the second pass
    // only, as files built in Guitar Pro show and an independent player's own
    // playback test of this very file pins (1, 2, 1, 3, 4, 1, 2, 1, 5).
    auto endings = TabTestFiles::readAny (TabTestFiles::file ("repeat-close-alternate-endings.gpx"));
    ASSERT_NE (endings, nullptr);
    EXPECT_EQ (order (*endings), (std::vector<int> { 0, 1, 0, 2, 3, 0, 1, 0, 4 }));

    // Bar 1 closes a repeat; bar 2 closes another from the start, twice, with
    // ending 3 in Guitar Pro 5 (played on the last pass) and endings 1.2. in
    // Guitar Pro 3 and 4.
    auto header5 = TabTestFiles::readAny (TabTestFiles::file ("Measure_Header.gp5"));
    ASSERT_NE (header5, nullptr);
    EXPECT_EQ (order (*header5), (std::vector<int> { 0, 0, 0, 0, 1, 2 }));
    for (auto* name : { "Measure_Header.gp3", "Measure_Header.gp4" })
    {
        auto header = TabTestFiles::readAny (TabTestFiles::file (name));
        ASSERT_NE (header, nullptr) << name;
        EXPECT_EQ (order (*header), (std::vector<int> { 0, 0, 1, 0, 0, 1, 2 })) << name;
    }

    // Every direction on a bar of its own: the Da Capo at bar 6 is followed,
    // no jump after it.
    auto directions = TabTestFiles::readAny (TabTestFiles::file ("Directions.gp5"));
    ASSERT_NE (directions, nullptr);
    std::vector<int> once { 0, 1, 2, 3, 4, 5 };
    for (int m = 0; m < (int) directions->measureHeaders.size(); ++m) once.push_back (m);
    EXPECT_EQ (order (*directions), once);

    // Demo: a repeat with two endings, then Dal Segno al Coda at measure 37
    // back to the sign at 18, "to Coda" at 25 and the coda from 38.
    auto demo = TabTestFiles::readAny (TabTestFiles::file ("Demo_v5.gp5"));
    ASSERT_NE (demo, nullptr);
    EXPECT_EQ (demo->directionAt (KVTabDirection::segno), 17);
    EXPECT_EQ (demo->directionAt (KVTabDirection::daSegnoAlCoda), 36);
    EXPECT_EQ (demo->directionAt (KVTabDirection::daCoda), 24);
    EXPECT_EQ (demo->directionAt (KVTabDirection::coda), 37);
    std::vector<int> expected { 0, 1, 2, 3, 0, 1, 2 };
    for (int m = 4; m <= 36; ++m) expected.push_back (m);
    for (int m = 17; m <= 24; ++m) expected.push_back (m);
    for (int m = 37; m < (int) demo->measureHeaders.size(); ++m) expected.push_back (m);
    EXPECT_EQ (order (*demo), expected);
}

TEST (TabSongForm, ARepeatInsideARepeatPlaysInTheWrittenOrder)
{
    // Bar 1 (4/4: frets 2, 4, 6, 7), repeated inside each of the two passes
    // of the repeat bar 2 (3/4: fret 4, ending 3) closes; bar 3 is empty.
    auto song = TabTestFiles::readAny (TabTestFiles::file ("Measure_Header.gp5"));
    ASSERT_NE (song, nullptr);
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    const int frames = f.run (22050 * 30);

    std::vector<std::pair<double, int>> expected;   // quarter, fret
    for (int pass = 0; pass < 4; ++pass)
        for (int k = 0; k < 4; ++k)
            expected.push_back ({ pass * 4.0 + k, std::vector<int> { 2, 4, 6, 7 }[(size_t) k] });
    expected.push_back ({ 16.0, 4 });
    const auto got = onsets (f.control);
    ASSERT_EQ (got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
    {
        EXPECT_NEAR (got[k].quarter, expected[k].first, 1e-3) << k;
        EXPECT_EQ (got[k].fret, expected[k].second) << k;
    }
    EXPECT_NEAR (frames / onsetFramesPerQuarter, 23.0, 1e-3);   // the 3/4 bar, then the empty last bar
}

TEST (TabSongForm, MeasuresLastTheirTimeSignature)
{
    // 4/4 measures: an incomplete one (a quarter), an empty one, a full one,
    // an overfull one (whose sixth quarter is not played) and a last one.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4 }, {}, { 4, 4, 4, 4 }, { 4, 4, 4, 4, 2 }, { 4 } });
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    const int frames = f.run (22050 * 30);
    std::vector<double> got;
    for (auto& o : onsets (f.control))
        got.push_back (o.quarter);
    const std::vector<double> expected { 0, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    ASSERT_EQ (got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR (got[k], expected[k], 1e-3) << k;
    EXPECT_NEAR (frames / onsetFramesPerQuarter, 20.0, 1e-3);   // the song ends with its last measure
}

TEST (TabSongForm, TempoChangesAndTripletFeelMoveTheNotes)
{
    struct Case
    {
        const char* name;
        std::function<void (KVTabSong&)> change;
        std::vector<double> expected;
    };
    const std::vector<Case> cases {
        { "as written", [] (KVTabSong&) {}, { 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5 } },
        // From the third eighth on, twice the song's tempo: the rest of the measure takes half as long.
        { "faster from beat 2", [] (KVTabSong& s) { s.tracks[0].measures[0].beats[2].mixTableChange.tempo = 240; },
          { 0, 0.5, 1, 1.25, 1.5, 1.75, 2, 2.25 } },
        // Triplet feel: each pair of eighths plays two thirds, one third.
        { "triplet feel", [] (KVTabSong& s) {
              auto& beats = s.tracks[0].measures[0].beats;
              for (size_t k = 0; k < beats.size(); ++k)
                  beats[k].tripletFeelRole = k % 2 == 0 ? 1 : 2;
          },
          { 0, 2.0 / 3, 1, 1 + 2.0 / 3, 2, 2 + 2.0 / 3, 3, 3 + 2.0 / 3 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        auto song = makeSong ({ { 8, 8, 8, 8, 8, 8, 8, 8 } });
        c.change (*song);
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start();
        f.run (22050 * 5);
        const auto got = onsets (f.control);
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR (got[k].quarter, c.expected[k], 1e-3) << k;
    }
}

TEST (TabSongForm, RealTempoChangesPlay)
{
    // Demo: measures 38 to 41 are marked 120 bpm in a 165 bpm song; at the
    // song's own tempo a 4/4 measure there takes 165/120 of its quarters.
    auto demo = TabTestFiles::readAny (TabTestFiles::file ("Demo_v5.gp5"));
    ASSERT_NE (demo, nullptr);
    const auto form = KVTabSongForm::of (*demo);
    EXPECT_NEAR (form.quarters (10, 0, 3840), 4.0, 1e-9);
    EXPECT_NEAR (form.quarters (38, 0, 3840), 4.0 * 165.0 / 120.0, 1e-9);
}

namespace
{
KVTabNote note (int string, int fret)
{
    KVTabNote n;
    n.string = string;
    n.value = fret;
    return n;
}
}

TEST (TabSongForm, GraceNotesBeforeTheBeatLeadIntoIt)
{
    // Quarters; the second beat has a sixteenth grace (fret 5) before the beat on its fret 7.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4, 4 } });
    auto& beats = song->tracks[0].measures[0].beats;
    beats[1].voices[0].notes = { note (1, 7) };
    auto& e = beats[1].voices[0].notes[0].effect;
    e.grace = true;
    e.graceOnBeat = false;
    e.graceFret = 5;
    e.graceDuration = 3;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3);
    const auto got = onsets (f.control);
    ASSERT_GE (got.size(), 4u);
    EXPECT_EQ (got[1].fret, 5);
    EXPECT_NEAR (got[1].quarter, 0.75, 1e-3);
    EXPECT_EQ (got[2].fret, 7);
    EXPECT_NEAR (got[2].quarter, 1.0, 1e-3);
    EXPECT_NEAR (got[3].quarter, 2.0, 1e-3);
}

TEST (TabSongForm, TiesHoldOnlyIntoTheNextBeat)
{
    // Fret 3 tied into beat 2 (held, not struck again); fret 5 tied "over" a
    // rest into beat 4 (released at the rest, struck again at beat 4).
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4, 4 }, { 4 } });
    auto& b = song->tracks[0].measures[0].beats;
    b[0].voices[0].notes = { note (1, 3) };
    b[0].voices[0].notes[0].tieOrigin = true;
    b[1].voices[0].notes = { note (1, 3) };
    b[1].voices[0].notes[0].tied = true;
    b[1].voices[0].notes.push_back (note (2, 5));
    b[1].voices[0].notes[1].tieOrigin = true;
    b[2].voices[0].notes.clear();
    b[3].voices[0].notes = { note (2, 5) };
    b[3].voices[0].notes[0].tied = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 5);

    std::vector<std::tuple<int, int, int>> ons, offs;   // quarter, string index, fret
    for (auto& s : f.control.sent)
    {
        const int q = (int) (s.frame / onsetFramesPerQuarter + 0.5);
        if (s.type == KVCtrlMsg::NoteOn)
            ons.emplace_back (q, s.string, s.fret);
        else if (s.type == KVCtrlMsg::NoteOff)
            offs.emplace_back (q, s.string, s.fret);
    }
    EXPECT_EQ (ons, (std::vector<std::tuple<int, int, int>> { { 0, 5, 3 }, { 1, 4, 5 }, { 3, 4, 5 }, { 4, 5, 1 } }));
    ASSERT_GE (offs.size(), 3u);
    offs.resize (3);
    EXPECT_EQ (offs, (std::vector<std::tuple<int, int, int>> { { 2, 5, 3 }, { 2, 4, 5 }, { 4, 4, 5 } }));
}

TEST (TabSongForm, ANewNoteOnTheSameFretIsNotCutByTheLastOne)
{
    // The same string and fret, plain then as a natural harmonic at fret 12, then again plain.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4 } });
    auto& b = song->tracks[0].measures[0].beats;
    for (auto& beat : b)
        beat.voices[0].notes = { note (3, 12) };
    b[1].voices[0].notes[0].effect.harmonic = true;
    b[1].voices[0].notes[0].effect.harmonicData = 1;
    b[1].hasHarmonic = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3 - 100);

    // The harmonic sounds on the string's open key, as a stopped note may:
    // each note ends before the next starts, never after it (which would cut
    // the new note), and none rings on under the next.
    std::vector<std::string> sequence;
    for (auto& s : f.control.sent)
        if (s.type == KVCtrlMsg::NoteOn || s.type == KVCtrlMsg::NoteOff)
            sequence.push_back ((s.type == KVCtrlMsg::NoteOn ? "on " : "off ") + std::to_string (s.fret) + " @"
                                + std::to_string ((int) (s.frame / onsetFramesPerQuarter + 0.5)));
    EXPECT_EQ (sequence, (std::vector<std::string> { "on 12 @0", "off 12 @1", "on 12 @1", "off 12 @2", "on 12 @2" }));
}

TEST (TabSongForm, KeySwitchesActOnTheirOwnNotes)
{
    // Beat 2: a hammer-on onto string 1 and a plain note on string 2, then a
    // natural harmonic on string 3 and a plain note on string 4. Each plain
    // note is preceded by the sustain key, after the special one.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4 } });
    auto& b = song->tracks[0].measures[0].beats;
    b[0].voices[0].notes = { note (1, 5) };
    b[0].voices[0].notes[0].effect.hammer = true;
    b[1].voices[0].notes = { note (1, 7), note (2, 5), note (3, 12), note (4, 2) };
    b[1].voices[0].notes[2].effect.harmonic = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 + 100);

    std::vector<std::string> sequence;   // from the second beat on
    for (auto& s : f.control.sent)
    {
        if (s.frame < 22000)
            continue;
        if (s.type == -1 && s.midiStatus == 0x90 && s.midiNote >= 24 && s.midiNote <= 29)
            sequence.push_back ("k" + std::to_string (s.midiNote));
        else if (s.type == KVCtrlMsg::NoteOn)
            sequence.push_back ("s" + std::to_string (6 - s.string));
    }
    EXPECT_EQ (sequence, (std::vector<std::string> { "k24", "k29", "s1", "k24", "s2", "k25", "s3", "k24", "s4" }));
}

TEST (TabSongForm, MarkedMeasuresAreFound)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 4 }, { 4 }, { 4 } });
    song->tracks[0].measures[1].header.marker = "tVerse";
    song->tracks[0].measures[2].header.marker = "t";
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    EXPECT_FALSE (f.player.measureHasMarker (0));
    EXPECT_TRUE (f.player.measureHasMarker (1));
    EXPECT_FALSE (f.player.measureHasMarker (2));   // an empty text marks nothing
    EXPECT_FALSE (f.player.measureHasMarker (7));
}

TEST (TabSongForm, TremoloPickingStrikesOnlyInsideItsBeat)
{
    // A quarter picked in sixteenths: the note and three more strikes, then the next beat's note.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4 } });
    auto& n = song->tracks[0].measures[0].beats[0].voices[0].notes[0];
    n.value = 5;
    n.effect.tremoloPicking = true;
    n.effect.tremoloPickingDuration.value = 16;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 2 - 100);
    const auto got = onsets (f.control);
    ASSERT_EQ (got.size(), 5u);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (got[k].fret, 5);
        EXPECT_NEAR (got[k].quarter, 0.25 * (double) k, 1e-3);
    }
    EXPECT_EQ (got[4].fret, 0);
    EXPECT_NEAR (got[4].quarter, 1.0, 1e-3);
}

TEST (TabSongForm, ThirteenNotesInTheTimeOfEightFillTheirMeasure)
{
    // Duration.gp3, measure 6: thirteen sixteenths in the time of eight (a half note).
    auto song = TabTestFiles::readAny (TabTestFiles::file ("Duration.gp3"));
    ASSERT_NE (song, nullptr);
    const auto& beats = song->tracks[0].measures[5].beats;
    ASSERT_EQ (beats.size(), 13u);
    for (auto& b : beats)
    {
        EXPECT_EQ (b.voices[0].duration.enters, 13);
        EXPECT_EQ (b.voices[0].duration.times, 8);
    }
}

TEST (TabSongForm, BeatSharesFollowTheTripletFeel)
{
    // Tab-follow finds beats by their shares of the measure: a pair of
    // eighths in triplet feel shares a quarter two thirds, one third.
    TabPlayerFixture f;
    auto song = makeSong ({ { 8, 8, 2, 4 } });
    auto& beats = song->tracks[0].measures[0].beats;
    beats[0].tripletFeelRole = 1;
    beats[1].tripletFeelRole = 2;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 0), 1.0 / 6.0);
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 1), 1.0 / 12.0);
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 2), 0.5);
}

TEST (TabSongForm, AJumpWhilePlayingGoesOnFromWhereTheHostIs)
{
    // Quarters with frets 0..3 in measure 0 and 10..13 in measure 1. After
    // 1.5 quarters the player jumps to measure 1 beat 2: that beat sounds at
    // once, the next one a quarter later, without restarting the clock.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4, 4 }, { 4, 4, 4, 4 } });
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 4; ++k)
            song->tracks[0].measures[(size_t) m].beats[(size_t) k].voices[0].notes[0].value = 10 * m + k;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (33075);
    f.control.sent.clear();
    ASSERT_TRUE (f.player.jumpToBeat (1, 2));
    EXPECT_TRUE (f.player.isOn());
    f.run (22050 * 2);
    const auto got = onsets (f.control);
    ASSERT_GE (got.size(), 2u);
    EXPECT_EQ (got[0].fret, 12);
    EXPECT_NEAR (got[0].quarter, 1.5, 1e-3);
    EXPECT_EQ (got[1].fret, 13);
    EXPECT_NEAR (got[1].quarter, 2.5, 1e-3);
    bool released = false;
    for (auto& s : f.control.sent)
        released = released || s.type == KVCtrlMsg::ReleaseAllShort;
    EXPECT_TRUE (released);
}

TEST (TabSongForm, APickupMarkedInTheFilePlaysAsAShortFirstMeasure)
{
    // A quarter before a measure of four quarters: marked as a pickup, the
    // first measure lasts its quarter; unmarked, its whole 4/4.
    using TabTestFiles::GpxBeat;
    const std::vector<std::vector<GpxBeat>> measures { { { 4, { { 1, 7, "" } } } },
                                                       { { 4, { { 1, 0, "" } } }, { 4, { { 1, 1, "" } } },
                                                         { 4, { { 1, 2, "" } } }, { 4, { { 1, 3, "" } } } } };
    for (bool pickup : { true, false })
    {
        SCOPED_TRACE (pickup ? "pickup" : "no pickup");
        const auto file = TabTestFiles::writeTemp (TabTestFiles::makeGpx (measures, pickup), "pickup.gpx");
        TabPlayerFixture f;
        ASSERT_TRUE (f.player.load (file.getFullPathName()));
        f.start();
        const int frames = f.run (22050 * 10);
        std::vector<double> got;
        for (auto& o : onsets (f.control))
            got.push_back (o.quarter);
        const double first = pickup ? 1.0 : 4.0;
        const std::vector<double> expected { 0, first, first + 1, first + 2, first + 3 };
        ASSERT_EQ (got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR (got[k], expected[k], 1e-3) << k;
        EXPECT_NEAR (frames / onsetFramesPerQuarter, first + 4.0, 1e-3);
    }
}

TEST (TabSongForm, StrummedStringsKeepTheirAccentsAndSampleGroups)
{
    // Two down strokes over strings 3 to 1 with an accent on string 2; the
    // second beat popped, with string 1 open (a tapped beat taps only the
    // fretted strings).
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4 } });
    auto& beats = song->tracks[0].measures[0].beats;
    for (size_t k = 0; k < 2; ++k)
    {
        beats[k].voices[0].notes = { note (3, 2), note (2, 3), note (1, 0) };
        beats[k].voices[0].notes[1].effect.accentuated = true;
        beats[k].effect.strokeDirection = 2;
        beats[k].effect.strokeValue = 16;
    }
    beats[1].effect.popping = true;
    beats[2].effect.tapping = true;
    beats[2].voices[0].notes = { note (3, 2), note (1, 0) };
    beats[2].effect.strokeDirection = 1;
    beats[2].effect.strokeValue = 16;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3 - 100);

    struct Played
    {
        int velocity, group;
    };
    std::map<int, Played> played;   // 10 x beat + string number
    for (auto& s : f.control.notesOn())
        played[10 * (s.frame / 22050) + 6 - s.string] = { s.velocity, s.group };
    ASSERT_EQ (played.size(), 8u);
    EXPECT_EQ (played[2].velocity, 126);
    EXPECT_NE (played[1].velocity, 126);
    EXPECT_NE (played[3].velocity, 126);
    EXPECT_EQ (played[12].velocity, 126);
    EXPECT_EQ (played[11].velocity, 127);
    for (int string = 1; string <= 3; ++string)
        EXPECT_EQ (played[10 + string].group, string + 12) << string;
    EXPECT_EQ (played[23].group, 3);
    EXPECT_NE (played[21].group, 1);
}

TEST (TabSongForm, EffectsInsideABeatFollowTheSongsTempo)
{
    // A quarter picked in sixteenths strikes every sixteenth of the song:
    // a quarter of the host's at the song's own tempo, half of that where the
    // song doubles its tempo, twice that with the player at half the host's
    // tempo (its tempo relation off). A staccato quarter ends a sixty-fourth
    // after it starts.
    for (auto& c : tempoCases())
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        auto song = makeSong ({ { 4, 4, 4 } });
        auto& beats = song->tracks[0].measures[0].beats;
        if (c.tempoChange > 0)
            beats[0].mixTableChange.tempo = c.tempoChange;
        auto& tremolo = beats[0].voices[0].notes[0];
        tremolo.value = 5;
        tremolo.effect.tremoloPicking = true;
        tremolo.effect.tremoloPickingDuration.value = 16;
        beats[1].voices[0].notes[0].effect.staccato = true;
        beats[1].voices[0].notes[0].value = 7;
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start (c.playerStep);
        const double q = c.songQuarter * onsetFramesPerQuarter;
        f.run ((int) (1.9 * q));
        std::vector<double> strikes;
        int staccatoOff = -1;
        for (auto& s : f.control.sent)
        {
            if (s.type == KVCtrlMsg::NoteOn && s.fret == 5)
                strikes.push_back (s.frame / q);
            if (s.type == KVCtrlMsg::NoteOff && s.fret == 7)
                staccatoOff = s.frame;
        }
        ASSERT_EQ (strikes.size(), 4u);
        for (size_t k = 0; k < strikes.size(); ++k)
            EXPECT_NEAR (strikes[k], 0.25 * (double) k, 1.0 / q) << k;
        EXPECT_NEAR (staccatoOff, 1.0625 * q, 1.0);
    }
}
