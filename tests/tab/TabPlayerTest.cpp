#include "tab/KVTabBendModule.h"
#include "TabPlayerFixture.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <thread>

namespace
{
std::vector<int> playedFrets (const RecordingControlModule& control)
{
    std::vector<int> frets;
    for (auto& s : control.notesOn())
        frets.push_back (s.fret);
    return frets;
}

void setHeader (KVTabSong& song, int m, bool open, int close, int alternative)
{
    for (auto* h : { &song.measureHeaders[(size_t) m], &song.tracks[0].measures[(size_t) m].header })
    {
        h->repeatOpen = open;
        h->repeatClose = close;
        h->repeatAlternative = alternative;
    }
}
}

TEST (TabPlayer, PlaysBeatsInTimeThroughRepeatsAndEndings)
{
    // Measures of one quarter each; a repeat opens on 1; measure 2 is the
    // first ending (closing), measure 3 the second.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4 }, { 4 }, { 4 }, { 4 }, { 4 } }, 1);
    setHeader (*song, 1, true, 0, 0);
    setHeader (*song, 2, false, 1, 1);
    setHeader (*song, 3, false, 0, 2);
    ASSERT_TRUE (f.player.setSong (std::move (song)));

    f.start();
    const int frames = f.run (22050 * 20);
    EXPECT_EQ (playedFrets (f.control), (std::vector<int> { 0, 1, 2, 1, 3, 4 }));

    // One quarter apart, the first at the start.
    const auto on = f.control.notesOn();
    for (size_t k = 0; k < on.size(); ++k)
        EXPECT_NEAR (on[k].frame, (int) k * 22050, 1) << k;

    // The song ends one beat after its last beat and switches the player off.
    EXPECT_NEAR (frames, 6 * 22050, 2);
    EXPECT_FALSE (f.player.isOn());
    EXPECT_EQ (f.api.values[410], 0.0f);
    EXPECT_EQ (f.player.measureIndex, 0);
    EXPECT_EQ (f.player.beatIndex, 0);
}

TEST (TabPlayer, RepeatsWithoutOpenGoBackToTheStartAndCountTheirPasses)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 4 }, { 4 }, { 4 } }, 1);
    setHeader (*song, 1, false, 2, 0);
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 20);
    EXPECT_EQ (playedFrets (f.control), (std::vector<int> { 0, 1, 0, 1, 0, 1, 2 }));
}

TEST (TabPlayer, BeatLengthsDriveTheHits)
{
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (makeSong ({ { 8, 8, 2, 4 } })));
    f.start();
    f.run (22050 * 5);
    const auto on = f.control.notesOn();
    ASSERT_EQ (on.size(), 4u);
    const int expected[] = { 0, 11025, 22050, 66150 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (on[(size_t) k].frame, expected[k], 1);
}

TEST (TabPlayer, HumanisedTimingStaysWithinTheSwingRange)
{
    TabPlayerFixture f;
    f.player.swing = 96;   // a tenth of a quarter either way
    ASSERT_TRUE (f.player.setSong (makeSong ({ { 4, 4, 4, 4 }, { 4, 4, 4, 4 } })));
    f.start();
    f.run (22050 * 9);
    const auto on = f.control.notesOn();
    ASSERT_EQ (on.size(), 8u);
    for (size_t k = 1; k < on.size(); ++k)
        EXPECT_LE (std::abs (on[k].frame - (int) k * 22050), 2205 + 1) << k;
}

TEST (TabPlayer, TrailingEmptyMeasuresNeverHang)
{
    for (bool loop : { false, true })
    {
        TabPlayerFixture f;
        f.player.loop = loop;
        ASSERT_TRUE (f.player.setSong (makeSong ({ { 4 }, {}, {}, {} }, 1)));
        f.start();
        const int frames = f.run (22050 * 10);
        // The empty measures are measures of rest: measure 0 comes back every fourth quarter.
        if (loop)
            EXPECT_EQ (f.control.notesOn().size(), 3u);
        else
            EXPECT_NEAR (frames, 4 * 22050, 2);
    }

    // A track whose measures hold no beat at all ends at its first hit.
    TabPlayerFixture f;
    auto song = makeSong ({ {}, {} });
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    EXPECT_LE (f.run (100), 2);
}

TEST (TabPlayer, JumpsMoveThePositionAndRefuseBadIndices)
{
    TabPlayerFixture f;
    EXPECT_FALSE (f.player.jumpToBeat (0, 0));   // no song
    ASSERT_TRUE (f.player.setSong (makeSong ({ { 4, 4 }, { 4, 4 }, { 4, 4 } }, 2)));
    EXPECT_FALSE (f.player.jumpToBeat (-1, 0));
    EXPECT_FALSE (f.player.jumpToBeat (0, 999));
    EXPECT_FALSE (f.player.jumpToBeat (3, 0));

    f.start();
    f.run (22050 + 10);
    ASSERT_TRUE (f.player.jumpToBeat (2, 1));
    f.run (10);
    const auto frets = playedFrets (f.control);
    ASSERT_GE (frets.size(), 3u);
    EXPECT_EQ (frets.back(), 2);
    EXPECT_EQ (f.player.lastMeasure, 2);
    EXPECT_EQ (f.player.lastBeatIndex, 1);
}

TEST (TabPlayer, BeatSharesFollowTheTickRule)
{
    TabPlayerFixture f;
    EXPECT_EQ (f.player.getBeatShare (0, 0), 0.0);
    auto song = makeSong ({ { 4, 8, 8, 2 } });
    auto& beats = song->tracks[0].measures[0].beats;
    beats[1].voices[0].duration.enters = 3;
    beats[1].voices[0].duration.times = 2;
    beats[3].voices[0].duration.dotted = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 0), 0.25);
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 1), 320.0 / 3840.0);
    EXPECT_DOUBLE_EQ (f.player.getBeatShare (0, 3), 0.75);
    EXPECT_EQ (f.player.getBeatShare (0, 4), 0.0);
    EXPECT_EQ (f.player.getNumMeasures(), 1);
    EXPECT_EQ (f.player.getNumBeats (0), 4);
}

TEST (TabPlayer, FailedLoadsKeepTheCurrentSong)
{
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.load (TabTestFiles::file ("Chords.gp5").getFullPathName()));
    auto* before = f.player.song;
    const auto dir = juce::File::createTempFile ("tabs");
    dir.createDirectory();
    const auto broken = dir.getChildFile ("broken.gp5");
    auto bytes = TabTestFiles::bytesOf (TabTestFiles::file ("Chords.gp5"));
    broken.replaceWithData (bytes.data(), bytes.size() / 2);
    EXPECT_FALSE (f.player.load (broken.getFullPathName()));
    EXPECT_FALSE (f.player.load (TabTestFiles::file ("001_Funky_Guy.gp5").getFullPathName()));
    EXPECT_FALSE (f.player.load (dir.getChildFile ("missing.gp3").getFullPathName()));
    EXPECT_EQ (f.player.song, before);
    dir.deleteRecursively();
}

TEST (TabPlayer, LoadingWhilePlayingSwapsTheSongSafely)
{
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.load (TabTestFiles::file ("Effects.gp5").getFullPathName()));
    f.start();
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        while (! stop)
            f.run (256);
    });
    std::thread jumps ([&] {
        for (int i = 0; ! stop; ++i)
        {
            {
                const juce::ScopedLock walk (f.walkLock);
                f.player.jumpToBeat (0, 0);
            }
            f.player.getBeatShare (i % 3, 0);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 3; ++round)
        for (auto* name : { "Chords.gp3", "serenade.gpx", "Demo_v5.gp5", "Effects.gp4", "Voices.gp5" })
            EXPECT_TRUE (f.player.load (TabTestFiles::file (name).getFullPathName()));
    stop = true;
    audio.join();
    jumps.join();
    EXPECT_TRUE (f.player.hasSong());
}

TEST (TabPlayer, NotesSoundWithTheirVelocitiesStringsAndFrets)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4 } });
    auto& beats = song->tracks[0].measures[0].beats;
    beats[0].voices[0].notes[0] = {};
    beats[0].voices[0].notes[0].string = 2;
    beats[0].voices[0].notes[0].value = 5;
    beats[1].voices[0].notes[0].velocity = 127;
    beats[2].voices[0].notes[0].effect.accentuated = true;
    song->tracks[0].capo = 2;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3);
    const auto on = f.control.notesOn();
    ASSERT_EQ (on.size(), 3u);
    EXPECT_EQ (on[0].string, 4);   // string 2 is index 4
    EXPECT_EQ (on[0].fret, 7);     // capo 2 + fret 5
    EXPECT_EQ (on[0].velocity, 95);
    EXPECT_EQ (on[1].velocity, 125);
    EXPECT_EQ (on[2].velocity, 126);
}

TEST (TabPlayer, StartSetsTheTunersFromTheTrack)
{
    struct Case { std::vector<int> tuning; std::vector<float> tuners; };   // tuners of strings 1..6
    const Case cases[] = {
        { { 64, 59, 55, 50, 45, 38 }, { 0, 0, 0, 0, 0, -2 } },
        { { 62, 57, 53, 48, 43, 38 }, { -2, -2, -2, -2, -2, -2 } },
        // Beyond the tuners' reach: as low as they go, the notes move along the strings.
        { { 61, 56, 52, 47, 42, 37 }, { -2, -2, -2, -2, -2, -2 } },
        { { 66, 59, 55, 50, 45, 40 }, { 0, 0, 0, 0, 0, 0 } },
    };
    for (auto& c : cases)
    {
        TabPlayerFixture f;
        auto song = makeSong ({ { 4 } });
        for (int i = 0; i < 6; ++i)
            song->tracks[0].strings[(size_t) i].value = c.tuning[(size_t) i];
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (f.api.values[305 - i], c.tuners[(size_t) i]) << i;
    }
}

TEST (TabPlayer, EffectModulesPlayOverTheirNotes)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 2, 2 } });
    auto& n = song->tracks[0].measures[0].beats[0].voices[0].notes[0];
    n.effect.tremoloPicking = true;
    n.effect.tremoloPickingDuration.value = 16;
    auto& g = song->tracks[0].measures[0].beats[1].voices[0].notes[0];
    g.value = 5;
    g.effect.grace = true;
    g.effect.graceFret = 3;
    g.effect.graceDuration = 3;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3);

    const auto on = f.control.notesOn();
    // The picked half note, seven repeats a sixteenth apart, then the grace
    // fret at the second beat and its main note a sixteenth later.
    ASSERT_GE (on.size(), 10u);
    EXPECT_NEAR (on[1].frame, 22050 / 4, 2);
    EXPECT_EQ (on[1].velocity, 60);
    EXPECT_EQ (on[2].velocity, 50);
    EXPECT_EQ (on[8].fret, 3);
    EXPECT_NEAR (on[8].frame, 44100, 2);
    EXPECT_EQ (on[9].fret, 5);
    EXPECT_NEAR (on[9].frame, 44100 + 22050 / 4, 2);
}

TEST (TabPlayer, BendCurvesMoveEvenlyInTheLogDomain)
{
    bool atEnd = false;
    const std::vector<KVTabBendPoint> up { { 0, 0, false }, { 800, 4, false }, { 1200, 4, false } };
    EXPECT_NEAR (KVTabBendModule::valueAt (up, 400, atEnd), (std::sqrt (5.0) - 1.0) / 24.0, 1e-9);
    EXPECT_NEAR (KVTabBendModule::valueAt (up, 900, atEnd), 4.0 / 24.0, 1e-9);
    EXPECT_NEAR (KVTabBendModule::valueAt (up, 1200, atEnd), 4.0 / 24.0, 1e-9);
    EXPECT_TRUE (atEnd);

    const std::vector<KVTabBendPoint> down { { 0, 0, false }, { 1200, -4, false } };
    EXPECT_NEAR (KVTabBendModule::valueAt (down, 600, atEnd), -(std::sqrt (5.0) - 1.0) / 24.0, 1e-9);
}

TEST (TabPlayer, EveryRealFilePlaysToItsEndAndExports)
{
    auto files = TestFolders::getTestDataDir().getChildFile ("guitarpro").findChildFiles (juce::File::findFiles, false, "*.gp?");
    std::mt19937 random (99);
    int played = 0;
    for (auto& f : files)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        auto bytes = TabTestFiles::bytesOf (f);
        for (int variant = 0; variant < 8; ++variant)
        {
            // The file itself, then copies with a few bytes changed that still load.
            auto data = bytes;
            if (variant > 0)
                for (int k = 0; k < 3; ++k)
                    data[32 + random() % (data.size() - 32)] = (uint8_t) random();
            auto song = KVTabFileLoader::readData (data, f.getFileName(), false);
            if (song == nullptr)
                continue;

            TabPlayerFixture fx;
            fx.quartersPerFrame = 0.05;   // twenty frames a quarter
            fx.player.swing = 20;
            ASSERT_TRUE (fx.player.setSong (std::move (song)));
            fx.player.renderMidi();
            fx.start();
            const int limit = 2000000;
            if (variant == 0)
            {
                EXPECT_LT (fx.run (limit), limit);
                EXPECT_FALSE (fx.player.isOn());
                ++played;
            }
            else
                fx.run (20000);
        }
    }
    EXPECT_GE (played, 35);
}

namespace
{
KVTabNote noteOn (int string, int fret)
{
    KVTabNote n;
    n.string = string;
    n.value = fret;
    return n;
}

std::vector<RecordingControlModule::Sent> offsOf (const RecordingControlModule& c)
{
    std::vector<RecordingControlModule::Sent> r;
    for (auto& s : c.sent)
        if (s.type == KVCtrlMsg::NoteOff || s.type == KVCtrlMsg::ReleaseString)
            r.push_back (s);
    return r;
}
}

TEST (TabPlayer, NotesEndAtTheNextBeatUnlessRepeatedOrRinging)
{
    // Measure 0: (string 1 fret 3), the same again, (string 2 fret 5, let ring),
    // (string 1 fret 0); measure 1: (string 1 fret 1).
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4, 4 }, { 4 } });
    auto& b = song->tracks[0].measures[0].beats;
    b[0].voices[0].notes = { noteOn (1, 3) };
    b[1].voices[0].notes = { noteOn (1, 3) };
    b[2].voices[0].notes = { noteOn (2, 5) };
    b[2].voices[0].notes[0].effect.letRing = true;
    b[3].voices[0].notes = { noteOn (1, 0) };
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 9);

    const auto offs = offsOf (f.control);
    // The repeated fret 3 is not released between its two beats; it ends when
    // the third beat starts. The ringing fret 5 (string index 4) lasts until
    // the next measure starts. The last note, alone in its 4/4 measure, lasts
    // its written quarter: nothing is written after it.
    std::vector<std::tuple<int, int, int>> got;   // beat number, string index, fret
    for (auto& o : offs)
        got.emplace_back ((o.frame + 11025) / 22050, o.string, o.fret);
    const std::vector<std::tuple<int, int, int>> expected { { 2, 5, 3 }, { 4, 4, 5 }, { 4, 5, 0 }, { 5, 5, 1 } };
    ASSERT_GE (got.size(), expected.size());
    got.resize (expected.size());
    EXPECT_EQ (got, expected);
}

TEST (TabPlayer, DeadNotesSoundTheirEffectNotes)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4 } });
    auto& b = song->tracks[0].measures[0].beats;
    for (auto& beat : b)
    {
        beat.voices[0].notes[0].effect.deadNote = true;
        beat.hasDeadNote = true;
        beat.deadNoteVelocity = 95;
    }
    b[1].hasGhostNote = true;
    b[2].effect.slapping = true;
    b[2].voices[0].notes[0].string = 6;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3);

    std::vector<int> effectNotes;
    for (auto& s : f.control.sent)
        if (s.type == -1 && s.midiStatus == 0x90 && s.midiNote > 80)
            effectNotes.push_back (s.midiNote);
    EXPECT_EQ (effectNotes, (std::vector<int> { 93, 91, 102 }));
    EXPECT_TRUE (f.control.notesOn().empty());
}

TEST (TabPlayer, StrokesSpreadTheStringsInTheirDirection)
{
    // A strummed beat plays through the strummer: its strum time is the
    // stroke's written speed (a sixteenth at 120 bpm: 125 ms) in proportion
    // ("T-Strum T Prop"), or the strummer's own time ("T-Fixed by Strum").
    struct Case
    {
        int direction, proportion;
        bool fixed;
        int expectedMs;
    };
    for (const Case c : { Case { 1, 100, false, 126 }, Case { 2, 100, false, 126 }, Case { 2, 50, false, 63 },
                          Case { 2, 100, true, 200 } })
    {
        SCOPED_TRACE (testing::Message() << c.direction << " " << c.proportion << " " << c.fixed);
        TabPlayerFixture f;
        f.player.strumTimeProportion = c.proportion;
        f.player.strumTimeFixed = c.fixed;
        f.player.strumTimeMs = 200;
        auto song = makeSong ({ { 4 } });
        auto& beat = song->tracks[0].measures[0].beats[0];
        beat.voices[0].notes = { noteOn (1, 0), noteOn (2, 1), noteOn (3, 0) };
        beat.effect.strokeDirection = c.direction;
        beat.effect.strokeValue = 16;
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start();
        f.run (22000);

        const auto on = f.control.notesOn();
        ASSERT_EQ (on.size(), 3u);
        // Down strokes start from the lowest string (index 3 here), up strokes from string 1 (index 5).
        const std::vector<int> order = c.direction == 2 ? std::vector<int> { 3, 4, 5 } : std::vector<int> { 5, 4, 3 };
        const std::vector<int> frets { 0, 1, 0 };   // symmetric: the same either way
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ (on[k].string, order[k]);
            EXPECT_EQ (on[k].fret, frets[k]);
            EXPECT_NEAR (on[k].frame, (double) k * c.expectedMs / 3.0 * 44.1, 3.0);   // evenly over the strum time
        }
        EXPECT_EQ (f.api.values[18], 1.0f);
        if (! c.fixed)
            EXPECT_EQ (f.api.values[20], (float) c.expectedMs);
        else
            EXPECT_EQ (f.api.values.count (20), 0u);
    }
}

TEST (TabPlayer, AStopThroughTheRunningListStillReleasesTheNotes)
{
    // The running list knows the player only as a clock; the next frame
    // finishes the stop and takes the module driver off the list.
    TabPlayerFixture f;
    auto song = makeSong ({ { 1 } });
    song->tracks[0].measures[0].beats[0].voices[0].notes[0].effect.vibrato = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (1000);
    f.control.sent.clear();
    f.instrument.removeClock (&f.player);
    f.run (2);
    bool releasedAll = false;
    for (auto& s : f.control.sent)
        releasedAll = releasedAll || s.type == KVCtrlMsg::ReleaseAllShort;
    EXPECT_TRUE (releasedAll);
    EXPECT_TRUE (f.instrument.clocks.empty());
    EXPECT_EQ (f.api.values[17], 0.0f);
}

TEST (TabPlayer, StoppingTheTabStopsAStrumInProgress)
{
    // A slow strum of three strings (a second: 0, 2/3 and 4/3 of a quarter
    // at 120 bpm), stopped a quarter of a quarter after its first string:
    // the strings still to come never sound.
    TabPlayerFixture f;
    f.player.strumTimeFixed = true;
    f.player.strumTimeMs = 1000;
    auto song = makeSong ({ { 4 } });
    auto& beat = song->tracks[0].measures[0].beats[0];
    beat.voices[0].notes = { noteOn (1, 0), noteOn (2, 1), noteOn (3, 0) };
    beat.effect.strokeDirection = 2;
    beat.effect.strokeValue = 16;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 / 4);
    ASSERT_EQ (f.control.notesOn().size(), 1u);
    ASSERT_TRUE (f.strummer.isOn());

    f.instrument.removeClock (&f.player);   // as the play switch stops it
    f.run (3 * 22050);
    EXPECT_EQ (f.control.notesOn().size(), 1u) << "no string after the stop";
    EXPECT_FALSE (f.strummer.isOn());
    EXPECT_TRUE (f.instrument.clocks.empty());
}

TEST (TabPlayer, TheSecondVoicePlaysInItsOwnRhythm)
{
    // Voices.gp5 measure 1: first-voice quarters on frets 1 to 4 and, on the
    // same string, second-voice dotted quarters on frets 5 and 6 and a quarter
    // on fret 7 (the second only the second voice starts: a beat appended
    // after the first voice's). Measure 2 holds a whole note on fret 8; in
    // measure 3 the second voice alone strikes a chord on beat 3.
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.load (TabTestFiles::file ("Voices.gp5").getFullPathName()));
    ASSERT_EQ (f.player.getNumBeats (0), 5);
    f.start();
    f.run (22050 * 11 - 100);

    std::vector<std::tuple<int, int, int>> ons, offs;   // sixteenth, string index, fret
    for (auto& s : f.control.sent)
    {
        const int at = (int) std::lround (s.frame / 22050.0 * 4.0);
        if (s.type == KVCtrlMsg::NoteOn && s.frame < 22050 * 8)
            ons.emplace_back (at, s.string, s.fret);
        else if (s.type == KVCtrlMsg::NoteOff && s.frame < 22050 * 4 - 100 && s.fret >= 5)
            offs.emplace_back (at, s.string, s.fret);
    }
    std::sort (ons.begin(), ons.end());
    const std::vector<std::tuple<int, int, int>> expected { { 0, 0, 1 }, { 0, 0, 5 }, { 4, 0, 2 }, { 6, 0, 6 },
                                                            { 8, 0, 3 }, { 12, 0, 4 }, { 12, 0, 7 }, { 16, 0, 8 } };
    EXPECT_EQ (ons, expected);
    // Each second-voice note ends after its own length.
    EXPECT_EQ (offs, (std::vector<std::tuple<int, int, int>> { { 6, 0, 5 }, { 12, 0, 6 } }));
    EXPECT_EQ (f.player.lastMeasure, 2);

    // Measure 3 beat 3: the chord only the second voice plays, with the
    // stroke that voice writes there: strummed from the beat on, string after string.
    std::vector<int> chord, frames;
    for (auto& s : f.control.notesOn())
        if (s.frame >= 22050 * 10 - 2 && s.frame < 22050 * 10 + 11025)
        {
            chord.push_back (s.string * 100 + s.fret);
            frames.push_back (s.frame);
        }
    std::sort (chord.begin(), chord.end());
    EXPECT_EQ (chord, (std::vector<int> { 3, 105, 205 }));
    ASSERT_EQ (frames.size(), 3u);
    EXPECT_NEAR (frames[0], 22050 * 10, 2);
    EXPECT_GT (frames[1], frames[0]);
    EXPECT_GT (frames[2], frames[1]);
    // The first voice's chord before it has the same frets: its end must not cut them as they start.
    const auto& sent = f.control.sent;
    for (size_t a = 0; a < sent.size(); ++a)
        if (sent[a].type == KVCtrlMsg::NoteOn && sent[a].frame >= 22050 * 10 - 2)
            for (size_t b = a + 1; b < sent.size() && sent[b].frame == sent[a].frame; ++b)
                EXPECT_FALSE (sent[b].type == KVCtrlMsg::NoteOff && sent[b].string == sent[a].string && sent[b].fret == sent[a].fret)
                    << "string " << sent[a].string << " fret " << sent[a].fret << " cut at frame " << sent[a].frame;
}

TEST (TabPlayer, BendsAndVibratoMoveTheirWheelsOverTheNote)
{
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4 } });
    auto& n = song->tracks[0].measures[0].beats[0].voices[0].notes[0];
    n.effect.bend = true;
    n.effect.bendPoints = { { 0, 0, false }, { 1200, 4, false } };
    song->tracks[0].measures[0].beats[0].hasBend = true;
    song->tracks[0].measures[0].beats[1].effect.beatVibrato = true;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 2 - 100);

    std::vector<float> bend, vibrato;
    for (auto& [id, value] : f.api.history)
    {
        if (id == 16) bend.push_back (value);
        if (id == 17) vibrato.push_back (value);
    }
    // The bend rises towards a whole tone (4 quarter tones of 24) over its
    // beat, every eighth position, until the next beat releases it.
    ASSERT_GT (bend.size(), 100u);
    const auto peak = std::max_element (bend.begin(), bend.end());
    EXPECT_TRUE (std::is_sorted (bend.begin(), peak));
    EXPECT_GT (*peak, 0.95f * 4.0f / 24.0f);
    EXPECT_LE (*peak, 4.0f / 24.0f);
    EXPECT_EQ (bend.back(), 0.0f);   // the wheel is centred for the next beat
    // The wide beat vibrato is written every eighth hit: 0.08, 0.16 ... 0.96, then back.
    ASSERT_GT (vibrato.size(), 12u);
    EXPECT_NEAR (*std::max_element (vibrato.begin(), vibrato.end()), 0.96f, 1e-6);
}

TEST (TabPlayer, ATrackItCannotPlayIsRefusedWithAReasonAndLeavesThePlayerSilent)
{
    struct Case
    {
        const char* name;
        std::function<void (KVTabTrack&)> spoil;
        const char* reason;
    };
    const std::vector<Case> cases {
        { "12 strings", [] (KVTabTrack& t) { t.twelveString = true; }, "12-string" },
        { "percussion", [] (KVTabTrack& t) { t.percussion = true; }, "percussion" },
        { "seven strings", [] (KVTabTrack& t) { t.strings.push_back ({ 7, 35 }); }, "six-string" },
        { "keyboard", [] (KVTabTrack& t) { t.grandStaff = true; }, "keyboard" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TabPlayerFixture f;
        auto song = makeSong ({ { 4, 4 }, { 4, 4 } });
        song->tracks.push_back (song->tracks[0]);
        c.spoil (song->tracks[1]);
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        f.start();
        f.run (100);
        ASSERT_TRUE (f.player.isOn());

        // Refused: the player stops, and the choice stands with nothing to
        // play: no other track plays in its place.
        EXPECT_FALSE (f.player.selectTrack (1));
        EXPECT_FALSE (f.player.isOn());
        EXPECT_EQ (f.player.currentTrackIndex, 1);
        EXPECT_FALSE (f.player.canPlay());
        EXPECT_EQ (f.api.values[410], 0.0f);
        EXPECT_TRUE (f.player.getRefusal().startsWith ("Track 2 cannot be played: ")) << f.player.getRefusal();
        EXPECT_TRUE (f.player.getRefusal().contains (c.reason)) << f.player.getRefusal();

        const auto before = f.control.notesOn().size();
        f.start();
        f.run (22050 * 2);
        EXPECT_FALSE (f.player.isOn());
        EXPECT_EQ (f.control.notesOn().size(), before) << "Play sounded a track that was not chosen";

        EXPECT_TRUE (f.player.selectTrack (0));
        EXPECT_TRUE (f.player.getRefusal().isEmpty());
        EXPECT_TRUE (f.player.canPlay());
        f.start();
        f.run (22050);
        EXPECT_GT (f.control.notesOn().size(), before);
    }
}

TEST (TabPlayer, AGraceOfANoteNoStringReachesIsSilentToo)
{
    // A track tuned an octave up: after a rest, a note on string 1 at fret 20 (C7) lies
    // beyond every string, and so its grace note, fret 18 on that written
    // string, sounds with it nowhere (it sounded an octave low, on the
    // instrument's fret 18, and its slide-out rang on through the rest).
    // After another rest, a note the guitar reaches (fret 5, A5, string 1 fret 17) keeps
    // its grace (fret 3, fret 15).
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4, 4 } });
    auto& track = song->tracks[0];
    for (auto& s : track.strings)
        s.value += 12;
    auto& b = track.measures[0].beats;
    auto graced = [] (int fret, int graceFret) {
        KVTabNote n = noteOn (1, fret);
        n.effect.grace = true;
        n.effect.graceFret = graceFret;
        n.effect.graceDuration = 2;
        return n;
    };
    b[0].voices[0].notes.clear();
    b[1].voices[0].notes = { graced (20, 18) };
    b[1].voices[0].notes[0].effect.slide = true;
    b[1].voices[0].notes[0].effect.slideType = 2;
    b[1].hasSlide = true;
    b[1].slideType = 2;
    b[2].voices[0].notes.clear();
    b[3].voices[0].notes = { graced (5, 3) };
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 5);

    std::vector<std::pair<int, int>> played;   // string index from the lowest, fret
    for (auto& s : f.control.notesOn())
        played.push_back ({ s.string, s.fret });
    EXPECT_EQ (played, (std::vector<std::pair<int, int>> { { 5, 15 }, { 5, 17 } }));
}

TEST (TabPlayer, AKeyboardPartPlaysOnTheStringsOrIsRefusedWithTheReason)
{
    using namespace TabTestFiles;
    {
        // Within the guitar's range: it plays what the guitar part of the same notes plays.
        auto play = [] (std::unique_ptr<KVTabSong> song)
        {
            TabPlayerFixture f;
            EXPECT_TRUE (f.player.setSong (std::move (song)));
            f.start();
            f.run (22050 * 8);
            return f.control.notesOn();
        };
        const auto keys = play (std::make_unique<KVTabSong> (readAsKeyboardPart (file ("notes.gpx"), 0, PitchForm::midi)));
        const auto guitar = play (readAny (file ("notes.gpx")));
        ASSERT_FALSE (keys.empty());
        ASSERT_EQ (keys.size(), guitar.size());
        for (size_t k = 0; k < keys.size(); ++k)
        {
            EXPECT_EQ (keys[k].frame, guitar[k].frame) << k;
            EXPECT_EQ (keys[k].string, guitar[k].string) << k;
            EXPECT_EQ (keys[k].fret, guitar[k].fret) << k;
        }
    }

    // Below the lowest string: alone it leaves nothing to play; beside a
    // guitar track, choosing it is refused with the reason.
    auto low = readAsKeyboardPart (file ("notes.gpx"), -12, PitchForm::midi);
    ASSERT_EQ (low.tracks.size(), 1u);
    TabPlayerFixture f;
    EXPECT_FALSE (f.player.setSong (std::make_unique<KVTabSong> (low)));

    auto song = std::make_unique<KVTabSong> (readAsKeyboardPart (file ("notes.gpx"), 0, PitchForm::midi));
    song->tracks.push_back (low.tracks[0]);
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    EXPECT_FALSE (f.player.selectTrack (1));
    EXPECT_EQ (f.player.currentTrackIndex, 1) << "the choice stands, with nothing to play";
    EXPECT_FALSE (f.player.canPlay());
    EXPECT_TRUE (f.player.getRefusal().contains ("beyond the guitar's range")) << f.player.getRefusal();
}

TEST (TabPlayer, ATrackTunedBeyondTheTunersPlaysItsWrittenPitches)
{
    // Tuned three semitones down (C# standard), one below the tuners' reach.
    TabPlayerFixture f;
    auto song = makeSong ({ { 4, 4, 4 } });
    const int tuning[] = { 61, 56, 52, 47, 42, 37 };
    for (int i = 0; i < 6; ++i)
        song->tracks[0].strings[(size_t) i].value = tuning[i];
    auto& b = song->tracks[0].measures[0].beats;
    b[0].voices[0].notes = { noteOn (1, 3) };   // E4: string 1 fret 2 on the tuned-down guitar
    b[1].voices[0].notes = { noteOn (6, 0) };   // C#2: below the lowest string, silent
    b[2].voices[0].notes = { noteOn (6, 5) };   // F#2: string 6 fret 4
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    f.run (22050 * 3);

    std::vector<std::pair<int, int>> played;   // string index from the lowest, fret
    for (auto& s : f.control.notesOn())
        played.push_back ({ s.string, s.fret });
    EXPECT_EQ (played, (std::vector<std::pair<int, int>> { { 5, 2 }, { 0, 4 } }));
    const auto text = f.player.describeUnplayedNotes();
    EXPECT_TRUE (text.startsWith ("1 note lies beyond the guitar's strings")) << text;
    EXPECT_TRUE (text.contains ("measure 1 beat 2 (C#2)")) << text;
}
