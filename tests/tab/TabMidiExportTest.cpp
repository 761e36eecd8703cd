#include "tab/KVTabMidiExporter.h"
#include <cmath>
#include "TabPlayerFixture.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
juce::MidiFile writeAndReadBack (const juce::MidiMessageSequence& sequence)
{
    const auto file = juce::File::createTempFile (".mid");
    EXPECT_TRUE (KVTabMidiExporter::writeFile (sequence, file));
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    EXPECT_TRUE (midi.readFrom (in));
    file.deleteFile();
    return midi;
}
}

// Every note of the track comes back from the file at its beat's time and with
// its pitch from string, fret and capo.
TEST (TabMidiExport, ExportedNotesMatchTheSong)
{
    for (auto* name : { "Chords.gp3", "Duration.gp3", "serenade.gpx" })
    {
        SCOPED_TRACE (name);
        auto song = TabTestFiles::readAny (TabTestFiles::file (name));
        ASSERT_NE (song, nullptr);
        const int t = KVTabFileLoader::findPlayableTrack (*song);
        const auto& track = song->tracks[(size_t) t];

        KVTabMidiExporter::Settings settings;
        settings.channelMode = true;
        const auto midi = writeAndReadBack (KVTabMidiExporter::render (*song, t, settings));
        ASSERT_EQ (midi.getNumTracks(), 1);
        EXPECT_EQ (midi.getTimeFormat(), 480);

        std::multiset<std::pair<int, int>> expected, actual;   // (tick, pitch)
        bool first = true;
        for (auto& m : track.measures)
            for (auto& b : m.beats)
            {
                const int tick = first ? 1 : (b.start - 960) / 2;
                first = false;
                for (auto& n : b.voices[0].notes)
                    if (! n.tied && ! n.effect.deadNote && ! (b.hasHarmonic && b.harmonicType == 0))
                        expected.insert ({ tick, n.value + track.strings[(size_t) n.string - 1].value + track.capo });
            }

        const auto* seq = midi.getTrack (0);
        for (auto* e : *seq)
            if (e->message.isNoteOn())
                actual.insert ({ (int) std::lround (e->message.getTimeStamp()), e->message.getNoteNumber() });

        // Dead-note sounds are extra notes on channel 1; every song note must be there.
        for (auto& note : expected)
            EXPECT_TRUE (actual.count (note) > 0) << note.first << " " << note.second;
        EXPECT_GE (actual.size(), expected.size());
    }
}

TEST (TabMidiExport, AQuarterNoteInKeySwitchMode)
{
    auto song = makeSong ({ { 4 } });
    song->tracks[0].measures[0].beats[0].voices[0].notes[0].value = 3;
    KVTabMidiExporter::Settings settings;
    const auto seq = KVTabMidiExporter::render (*song, 0, settings);

    std::vector<std::tuple<double, int, int>> events;   // time, kind (0 cc, 1 on, 2 off), number
    for (auto* e : seq)
    {
        const auto& m = e->message;
        if (m.isController())
            events.emplace_back (m.getTimeStamp(), 0, m.getControllerNumber() * 1000 + m.getControllerValue());
        else if (m.isNoteOn())
            events.emplace_back (m.getTimeStamp(), 1, m.getNoteNumber());
        else if (m.isNoteOff())
            events.emplace_back (m.getTimeStamp(), 2, m.getNoteNumber());
    }
    const std::vector<std::tuple<double, int, int>> expected {
        { 0.0, 0, 64001 }, { 0.0, 1, 24 }, { 0.0, 1, 36 }, { 1.0, 1, 67 }, { 60.0, 2, 24 }, { 60.0, 2, 36 }, { 478.0, 2, 67 },
    };
    EXPECT_EQ (events, expected);
}

TEST (TabMidiExport, PlayerWritesItsTrackToTheTempFolder)
{
    TabPlayerFixture f;
    EXPECT_EQ (f.player.generateFile(), juce::String());
    ASSERT_TRUE (f.player.load (TabTestFiles::file ("Chords.gp5").getFullPathName()));
    const juce::File file (f.player.generateFile());
    EXPECT_EQ (file.getFileName(), "Chords.mid");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Temp Mid Tab");
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in));
    int notes = 0;
    for (auto* e : *midi.getTrack (0))
        notes += e->message.isNoteOn() && e->message.getNoteNumber() >= 40 ? 1 : 0;
    EXPECT_EQ (notes, 78);
}

TEST (TabMidiExport, StrokesSpreadAndVelocitiesScale)
{
    auto song = makeSong ({ { 4, 4 } });
    auto& chord = song->tracks[0].measures[0].beats[1];
    chord.voices[0].notes.clear();
    for (int s = 1; s <= 6; ++s)
    {
        KVTabNote n;
        n.string = s;
        n.value = 0;
        n.velocity = s == 1 ? 127 : 95;
        n.effect.accentuated = s == 2;
        chord.voices[0].notes.push_back (n);
    }
    chord.effect.strokeDirection = 2;
    chord.effect.strokeValue = 16;

    KVTabMidiExporter::Settings settings;
    settings.channelMode = true;
    const auto seq = KVTabMidiExporter::render (*song, 0, settings);

    std::vector<std::tuple<double, int, int>> ons;   // time, pitch, velocity
    for (auto* e : seq)
        if (e->message.isNoteOn() && e->message.getTimeStamp() >= 480.0)
            ons.emplace_back (e->message.getTimeStamp(), e->message.getNoteNumber(), e->message.getVelocity());
    // A down stroke from string 6 to string 1, a sixteenth spread over six strings.
    const std::vector<std::tuple<double, int, int>> expected {
        { 480.0, 40, 95 }, { 500.0, 45, 95 }, { 520.0, 50, 95 }, { 540.0, 55, 95 }, { 560.0, 59, 126 }, { 580.0, 64, 125 },
    };
    EXPECT_EQ (ons, expected);
}

// A measure lasts what its time signature says, however few beats it holds,
// and the humanised timing moves each beat on its own.
TEST (TabMidiExport, MeasuresKeepTheirWrittenLength)
{
    auto song = makeSong ({ { 4 }, {}, { 4, 4 } });   // 4/4: one quarter, a measure of rest, two quarters
    for (int swing : { 0, 40 })
    {
        SCOPED_TRACE (swing);
        KVTabMidiExporter::Settings settings;
        settings.channelMode = true;
        settings.swing = swing;
        uint32_t state = 7;
        settings.random = [&state] { state = state * 1664525u + 1013904223u; return (uint64_t) (state >> 8); };
        std::vector<double> ons;
        for (auto* e : KVTabMidiExporter::render (*song, 0, settings))
            if (e->message.isNoteOn() && e->message.getNoteNumber() >= 64)   // the song's notes, not the key switches
                ons.push_back (e->message.getTimeStamp());
        ASSERT_EQ (ons.size(), 3u);
        const double expected[] = { 1, 8 * 480, 9 * 480 };
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR (ons[k], expected[k], swing / 2 + 1) << k;
    }
}

// The export settings: without string key switches only the song's notes
// and the articulation keys are written; without humanising every beat and
// velocity is as written, whatever the player's humanising.
TEST (TabMidiExport, StringKeySwitchesAndHumanisingFollowTheSettings)
{
    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (makeSong ({ { 4, 4, 4, 4 }, { 4, 4, 4, 4 } })));
    f.player.swing = 60;
    f.player.velocityHumanise = 20;
    for (bool on : { true, false })
    {
        SCOPED_TRACE (on);
        f.player.exportSettings.stringKeySwitches = on;
        f.player.exportSettings.humanise = on;
        int stringKeys = 0, offGrid = 0, otherVelocity = 0;
        for (auto* e : f.player.renderMidi())
        {
            const auto& m = e->message;
            if (! m.isNoteOn())
                continue;
            const int note = m.getNoteNumber();
            if (note >= 31 && note <= 36)
                ++stringKeys;
            if (note >= 64)
            {
                offGrid += std::fmod (m.getTimeStamp(), 480.0) > 1.0 ? 1 : 0;
                otherVelocity += m.getVelocity() != 95 ? 1 : 0;
            }
        }
        EXPECT_EQ (stringKeys > 0, on);
        EXPECT_EQ (offGrid > 0, on);
        EXPECT_EQ (otherVelocity > 0, on);
    }
}

TEST (TabMidiExport, TheSecondVoiceIsExportedInItsOwnRhythm)
{
    // Voices.gp5 measure 1 on the sixth string (E2, 40): the first voice's
    // quarters on frets 1 to 4, the second voice's dotted quarters on frets 5
    // and 6 and a quarter on fret 7. Measure 3 beat 3 is a chord of the
    // second voice alone; beat 4 the same chord in both voices, once.
    auto song = TabTestFiles::readAny (TabTestFiles::file ("Voices.gp5"));
    ASSERT_NE (song, nullptr);
    KVTabMidiExporter::Settings settings;
    settings.channelMode = true;
    const auto sequence = KVTabMidiExporter::render (*song, 0, settings);

    std::multiset<std::pair<int, int>> ons, offs;   // (tick, pitch)
    for (auto* e : sequence)
    {
        const int tick = (int) std::lround (e->message.getTimeStamp());
        if (e->message.isNoteOn())
            ons.insert ({ tick, e->message.getNoteNumber() });
        else if (e->message.isNoteOff() && tick < 1920)
            offs.insert ({ tick, e->message.getNoteNumber() });
    }
    for (auto on : std::vector<std::pair<int, int>> { { 1, 41 }, { 1, 45 }, { 480, 42 }, { 720, 46 }, { 960, 43 },
                                                      { 1440, 44 }, { 1440, 47 } })
        EXPECT_EQ (ons.count (on), 1u) << on.first << " " << on.second;
    EXPECT_EQ (offs.count ({ 718, 45 }), 1u);
    EXPECT_EQ (offs.count ({ 1438, 46 }), 1u);
    // Measure 3 (from tick 3840): G, C, F on strings 4 to 6, picked at its
    // third quarter, strummed once at its fourth.
    for (int pitch : { 55, 50, 43 })
    {
        EXPECT_EQ (ons.count ({ 3840 + 960, pitch }), 1u) << pitch;
        const auto fourth = std::count_if (ons.begin(), ons.end(), [pitch] (auto& on) {
            return on.second == pitch && on.first >= 3840 + 1440 && on.first < 3840 + 1920;
        });
        EXPECT_EQ (fourth, 1) << pitch;
    }
}

TEST (TabMidiExport, APickupIsExportedAsAShortFirstMeasure)
{
    // A quarter before a measure of four quarters, marked as a pickup: the
    // export's second measure starts a quarter (480 ticks) in.
    using TabTestFiles::GpxBeat;
    const std::vector<std::vector<GpxBeat>> measures { { { 4, { { 1, 7, "" } } } },
                                                       { { 4, { { 1, 0, "" } } }, { 4, { { 1, 1, "" } } } } };
    for (bool pickup : { true, false })
    {
        SCOPED_TRACE (pickup ? "pickup" : "no pickup");
        auto song = KVTabFileLoader::readFile (TabTestFiles::writeTemp (TabTestFiles::makeGpx (measures, pickup), "pickup.gpx"), false);
        ASSERT_NE (song, nullptr);
        KVTabMidiExporter::Settings settings;
        settings.channelMode = true;
        const auto onsOf = [] (const juce::MidiMessageSequence& sequence)
        {
            std::vector<int> ons;
            for (auto* e : sequence)
                if (e->message.isNoteOn() && e->message.getNoteNumber() >= 60)   // not a key switch
                    ons.push_back ((int) std::lround (e->message.getTimeStamp()));
            return ons;
        };
        const int second = pickup ? 480 : 1920;
        const std::vector<int> expected { 1, second, second + 480 };
        EXPECT_EQ (onsOf (KVTabMidiExporter::render (*song, 0, settings)), expected);

        // The tab page's export drag goes through the player, as loaded.
        TabPlayerFixture f;
        f.player.exportSettings = settings;
        ASSERT_TRUE (f.player.setSong (std::move (song)));
        EXPECT_EQ (onsOf (f.player.renderMidi()), expected) << "exported by the tab player";
    }
}

// A file's tremolo bar can reach far beyond the wheel: the wheel stops at its
// end in the bar's direction instead of the conversion wrapping round.
TEST (TabMidiExport, BarsBeyondTheWheelsRangeStopAtItsEnd)
{
    const struct { int32_t value; int wheel; } cases[] = { { 2000000, 16383 }, { -2000000, 0 } };
    for (const auto& c : cases)
    {
        auto song = TabTestFiles::readAny (TabTestFiles::file ("Chords.gp3"));
        ASSERT_NE (song, nullptr);
        const int t = KVTabFileLoader::findPlayableTrack (*song);
        auto& beat = song->tracks[(size_t) t].measures.front().beats.front();
        beat.effect.tremoloBar = true;
        beat.effect.tremoloBarPoints = { { 0, c.value, false }, { 1200, c.value, false } };

        std::set<int> wheels;
        for (const auto& e : KVTabMidiExporter::render (*song, t, KVTabMidiExporter::Settings()))
            if (e->message.isPitchWheel())
                wheels.insert (e->message.getPitchWheelValue());
        EXPECT_EQ (wheels, (std::set<int> { c.wheel, 8192 })) << c.value;
    }
}
