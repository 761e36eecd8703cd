// A real Guitar Pro song played by the tab player inside the built bundle,
// with the host's transport running: the notes that leave the plug-in's MIDI
// output are the notes of the score, at their written times and pitches.

#include "HostRunner.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "support/TestFolders.h"
#include "tab/KVTabFileLoader.h"
#include "tab/KVTabSongForm.h"
#include "../tab/TabTestFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
struct Note
{
    double seconds;
    int pitch;
};

/** The plain picked notes of a track as the score writes them, measure by
    measure in playing order, up to `seconds`; the song's own tempo. */
std::vector<Note> writtenNotes (const KVTabSong& song, int trackIndex, double seconds)
{
    const auto form = KVTabSongForm::of (song);
    const auto& track = song.tracks[(size_t) trackIndex];
    const double secondsPerQuarter = 60.0 / song.tempo;
    std::vector<Note> notes;
    double measureStart = 0.0;
    bool legato[7] = {};   // per string: the next note is hammered or slid into, and sounds with the instrument's legato timing
    for (int m : form.order)
    {
        const auto& measure = track.measures[(size_t) m];
        int end = 0;
        for (auto& b : measure.beats)
        {
            const int tick = b.start - measure.header.start;
            if (tick < end)
                continue;   // a beat that only the second voice starts
            end = tick + b.getTicks();
            bool into[7] = {};
            for (auto& n : b.voices[0].notes)
                if (n.string >= 1 && n.string <= 6)
                {
                    into[n.string] = legato[n.string];
                    legato[n.string] = n.effect.hammer || (n.effect.slide && n.effect.slideType <= 1);
                }
            if (b.effect.strokeDirection != 0 || b.tripletFeelRole != 0)
                continue;
            for (auto& n : b.voices[0].notes)
            {
                const auto& e = n.effect;
                if (n.tied || e.deadNote || e.harmonic || e.grace || e.slide || e.bend || e.trill || e.tremoloPicking
                    || n.string < 1 || n.string > 6 || into[n.string])
                    continue;
                const double at = measureStart + form.quarters (m, 0, tick) * secondsPerQuarter;
                const int string = n.string - 1;
                if (at < seconds && string >= 0 && string < (int) track.strings.size())
                    notes.push_back ({ at, track.strings[(size_t) string].value + track.capo + n.value });
            }
        }
        measureStart += form.quarters (m, 0, measure.header.getLength()) * secondsPerQuarter;
        if (measureStart > seconds)
            break;
    }
    return notes;
}

/** Plays a song through the bundle as its default tab, started by the
    tab-play key with the host's transport running, for `seconds`; the
    note-ons that leave the plug-in's MIDI output. */
std::vector<Note> playThroughBundle (const juce::File& source, int tempo, double seconds)
{
    KVFirstStart::install();
    KVProperty::setKey ("info", "KGRT", "midiOut", "true");
    const auto defaultTab = juce::File (LocalAppInfo::getInstance().getTabPath()).getChildFile ("Welcome.gpx");
    if (! source.copyFileTo (defaultTab))
        return {};

    // The tab-play key (105, high velocity) starts the player with the transport.
    juce::MidiMessageSequence start;
    start.addEvent (juce::MidiMessage::noteOn (1, 105, (juce::uint8) 100), 0.0);
    start.addEvent (juce::MidiMessage::noteOff (1, 105), 10.0);
    juce::MidiFile startFile;
    startFile.setTicksPerQuarterNote (960);
    startFile.addTrack (start);
    const auto startPath = TestFolders::getRoot().getChildFile ("start.mid");
    {
        startPath.deleteFile();
        juce::FileOutputStream stream (startPath);
        if (! startFile.writeTo (stream))
            return {};
    }

    const auto out = TestFolders::getRoot().getChildFile ("tab-out.mid");
    out.deleteFile();
    const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out",
                                           TestFolders::getRoot().getChildFile ("tab.wav").getFullPathName(),
                                           "--playing", "--tempo", juce::String (tempo),
                                           "--seconds", juce::String (seconds), "--block", "16", "--midi", startPath.getFullPathName(),
                                           "--midi-out", out.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;

    std::vector<Note> played;
    for (auto& [pitch, at] : HostRunner::noteOnsIn (out))
        played.push_back ({ at, pitch });
    return played;
}
}

TEST (TabSongPlay, ARealSongLeavesTheBundleAsWritten)
{
    // The song stands in for the default tab the bundle loads at start.
    const auto source = TestFolders::getTestDataDir().getChildFile ("guitarpro/serenade.gpx");
    auto song = KVTabFileLoader::readFile (source, false);
    ASSERT_NE (song, nullptr);
    const int trackIndex = KVTabFileLoader::findPlayableTrack (*song);
    ASSERT_GE (trackIndex, 0);

    // The whole song, to its last measure (where it slows from 94 to 88 bpm).
    const auto form = KVTabSongForm::of (*song);
    double songSeconds = 0.0;
    for (int m : form.order)
        songSeconds += form.quarters (m, 0, song->measureHeaders[(size_t) m].getLength()) * 60.0 / song->tempo;
    const double seconds = songSeconds + 1.0;
    const auto played = playThroughBundle (source, song->tempo, seconds);
    const auto written = writtenNotes (*song, trackIndex, seconds - 0.5);
    ASSERT_GT (written.size(), 400u);
    int missing = 0;
    for (auto& w : written)
    {
        const bool found = std::any_of (played.begin(), played.end(), [&w] (const Note& p) {
            return p.pitch == w.pitch && std::abs (p.seconds - w.seconds) < 0.003;
        });
        if (! found && ++missing <= 10)
        {
            std::string near;
            for (auto& p : played)
                if (std::abs (p.seconds - w.seconds) < 0.3)
                    near += std::to_string (p.pitch) + "@" + std::to_string (p.seconds) + " ";
            ADD_FAILURE() << "pitch " << w.pitch << " at " << w.seconds << " s not played; near: " << near;
        }
    }
    EXPECT_EQ (missing, 0) << "of " << written.size();
}

TEST (TabSongPlay, SlidesReachTheirNotesOnTheBeat)
{
    // On the third string at 120 bpm: fret 3 slides into fret 8 (a shift
    // slide, the target picked again), then fret 3 slides legato into fret 8
    // (the target not picked again). The instrument runs each slide fret by
    // fret while the first note sounds; its last fret, the written target,
    // sounds just before the target's beat.
    using TabTestFiles::GpxBeat;
    const std::string shift = "<Property name=\"Slide\"><Flags>1</Flags></Property>";
    const std::string legato = "<Property name=\"Slide\"><Flags>2</Flags></Property>";
    const auto file = TabTestFiles::writeTemp (TabTestFiles::makeGpx ({ { { 4, { { 3, 3, shift } } }, { 4, { { 3, 8, "" } } },
                                                                          { 4, { { 3, 3, legato } } }, { 4, { { 3, 8, "" } } } },
                                                                        { { 1, {} } } }),
                                               "slides.gpx");
    const auto played = playThroughBundle (file, 120, 2.5);
    auto onsNear = [&played] (int pitch, double from, double to) {
        std::vector<double> r;
        for (auto& p : played)
            if (p.pitch == pitch && p.seconds >= from && p.seconds < to)
                r.push_back (p.seconds);
        return r;
    };
    // G3 (55) + 3 and + 8.
    EXPECT_EQ (onsNear (58, -0.01, 0.01).size(), 1u);
    EXPECT_EQ (onsNear (58, 0.99, 1.01).size(), 1u);
    for (double beat : { 0.5, 1.5 })
    {
        SCOPED_TRACE (beat);
        // The slide's frets between, in the second half of the beat before.
        for (int pitch = 59; pitch <= 62; ++pitch)
            EXPECT_EQ (onsNear (pitch, beat - 0.25, beat).size(), 1u) << pitch;
        const auto target = onsNear (63, beat - 0.25, beat + 0.1);
        ASSERT_FALSE (target.empty());
        EXPECT_NEAR (target.front(), beat, 0.004);
        EXPECT_EQ (target.size(), beat < 1.0 ? 2u : 1u) << "picked again after a shift slide only";
    }
}
