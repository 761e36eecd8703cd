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
#include <algorithm>
#include <functional>
#include <map>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct Note
{
    double seconds;
    int pitch;
};

/** The plain picked notes of a track as the score writes them, measure by
    measure in the given order, up to `seconds`; the song's own tempo. */
std::vector<Note> writtenNotes (const KVTabSong& song, int trackIndex, const std::vector<int>& order, double seconds)
{
    const auto form = KVTabSongForm::of (song);
    const auto& track = song.tracks[(size_t) trackIndex];
    const double secondsPerQuarter = 60.0 / song.tempo;
    std::vector<Note> notes;
    double measureStart = 0.0;
    bool legato[7] = {};   // per string: the next note is hammered or slid into, and sounds with the instrument's legato timing
    for (int m : order)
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

/** A state of the bundle whose tab is the given file, as a saved session names it. */
juce::File stateWithTab (const juce::File& tab)
{
    juce::String error;
    const auto file = HostRunner::writeEditedState (
        TestFolders::getRoot().getChildFile ("tab-state.bin"),
        [&tab] (juce::XmlElement& state)
        {
            auto* path = state.getChildByName ("Tab-Path");
            if (path == nullptr)
                return false;
            path->setAttribute ("Value", tab.getFullPathName());
            return true;
        },
        error);
    if (error.isNotEmpty())
        ADD_FAILURE() << error;
    return file;
}

/** Plays a song through the bundle as its default tab (a file other than GPX
    through a state that names it), started by the
    tab-play key with the host's transport running, for `seconds`; the
    note-ons that leave the plug-in's MIDI output. */
std::vector<Note> playThroughBundle (const juce::File& source, int tempo, double seconds, juce::String* output = nullptr)
{
    KVFirstStart::install();
    KVProperty::setKey ("info", "KGRT", "midiOut", "true");
    const auto defaultTab = juce::File (LocalAppInfo::getInstance().getTabPath()).getChildFile ("Welcome.gpx");
    juce::File state;
    if (source.hasFileExtension ("gpx"))
    {
        if (! source.copyFileTo (defaultTab))
            return {};
    }
    else if ((state = stateWithTab (source)) == juce::File())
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
    juce::StringArray args { "render", HostRunner::bundle(), "--out", TestFolders::getRoot().getChildFile ("tab.wav").getFullPathName(),
                             "--playing", "--tempo", juce::String (tempo),
                             "--seconds", juce::String (seconds), "--block", "16", "--midi", startPath.getFullPathName(),
                             "--midi-out", out.getFullPathName() };
    if (state != juce::File())
        args.addArray ({ "--load-state", state.getFullPathName() });
    const auto result = HostRunner::run (args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    if (output != nullptr)
        *output = result.output;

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
    const auto written = writtenNotes (*song, trackIndex, form.order, seconds - 0.5);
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

TEST (TabSongPlay, ASongWithRepeatsAndDirectionsLeavesTheBundleBarForBar)
{
    struct Case
    {
        const char* file;
        std::function<std::vector<int> (const KVTabSong&)> bars;
        size_t leastNotes;
    };
    const std::vector<Case> cases {
        // A repeat with two endings, then Dal Segno al Coda at bar 37 back to
        // the sign at bar 18, "to Coda" at bar 25 and the coda from bar 38 to the end.
        { "Demo_v5.gp5", [] (const KVTabSong& song) {
              std::vector<int> bars { 0, 1, 2, 3, 0, 1, 2 };
              for (int m = 4; m <= 36; ++m) bars.push_back (m);
              for (int m = 17; m <= 24; ++m) bars.push_back (m);
              for (int m = 37; m < (int) song.measureHeaders.size(); ++m) bars.push_back (m);
              return bars;
          }, 100 },
        // Bar 1 repeated inside each of the two passes that bar 2 closes; bar 2
        // is ending 3, played on the last pass.
        { "Measure_Header.gp5", [] (const KVTabSong&) { return std::vector<int> { 0, 0, 0, 0, 1, 2 }; }, 17 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto source = TestFolders::getTestDataDir().getChildFile ("guitarpro").getChildFile (c.file);
        auto song = KVTabFileLoader::readFile (source, false);
        ASSERT_NE (song, nullptr);
        const int trackIndex = KVTabFileLoader::findPlayableTrack (*song);
        ASSERT_GE (trackIndex, 0);
        const auto bars = c.bars (*song);

        const auto form = KVTabSongForm::of (*song);
        std::vector<double> barStart;   // seconds, bar by bar in the written order
        double songSeconds = 0.0;
        for (int m : bars)
        {
            barStart.push_back (songSeconds);
            songSeconds += form.quarters (m, 0, song->measureHeaders[(size_t) m].getLength()) * 60.0 / song->tempo;
        }
        const auto played = playThroughBundle (source, song->tempo, songSeconds + 1.0);
        const auto written = writtenNotes (*song, trackIndex, bars, songSeconds);
        ASSERT_GE (written.size(), c.leastNotes);

        // Every written note of every bar, where that bar falls in the order.
        std::map<size_t, int> missingInBar;   // entry of the order: notes not played
        for (auto& w : written)
        {
            const bool found = std::any_of (played.begin(), played.end(), [&w] (const Note& p) {
                return p.pitch == w.pitch && std::abs (p.seconds - w.seconds) < 0.003;
            });
            if (! found)
            {
                const size_t entry = (size_t) (std::upper_bound (barStart.begin(), barStart.end(), w.seconds + 1.0e-6) - barStart.begin()) - 1;
                ++missingInBar[entry];
            }
        }
        for (auto& [entry, count] : missingInBar)
            ADD_FAILURE() << count << " notes of bar " << bars[entry] + 1 << " (entry " << entry + 1 << " of the order) not played";

        // Nothing after the last bar: the song ends where its last bar does.
        const auto late = std::count_if (played.begin(), played.end(), [songSeconds] (const Note& p) { return p.seconds > songSeconds + 0.01; });
        EXPECT_EQ (late, 0);
    }
}

TEST (TabSongPlay, TheHostSaysWhichNotesNoStringReaches)
{
    // The low string tuned a fifth down, beyond the tuners: its open A1 lies
    // below every string the instrument has; the note on the fourth string plays.
    using TabTestFiles::GpxBeat;
    auto bytes = TabTestFiles::makeGpx ({ { { 4, { { 6, 0 } } }, { 4, { { 4, 2 } } } } });
    const std::string tuning = "<Pitches>40 ";
    const auto at = std::search (bytes.begin(), bytes.end(), tuning.begin(), tuning.end());
    ASSERT_NE (at, bytes.end());
    at[9] = '3';   // the uncompressed container keeps its layout: "40" becomes "33"
    at[10] = '3';
    const auto file = TabTestFiles::writeTemp (bytes, "retuned.gpx");

    juce::String output;
    const auto played = playThroughBundle (file, 120, 1.5, &output);
    EXPECT_TRUE (output.contains ("1 note lies beyond the guitar's strings and stay silent: measure 1 beat 1 (A1)")) << output;
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].pitch, 52);
}
