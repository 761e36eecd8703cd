// A real Guitar Pro song played by the tab player inside the built bundle,
// with the host's transport running: the notes that leave the plug-in's MIDI
// output are the notes of the score, at their written times and pitches.

#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "support/TestFolders.h"
#include "tab/KVTabFileLoader.h"
#include "tab/KVTabSongForm.h"
#include "../tab/TabTestFiles.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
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

/** A state of the bundle whose tab is the given file, as a saved session
    names it, with the further changes `edit` makes (false: nothing found to change). */
juce::File stateWithTab (const juce::File& tab, const std::function<bool (juce::XmlElement&)>& edit = {})
{
    juce::String error;
    const auto file = HostRunner::writeEditedState (
        TestFolders::getRoot().getChildFile ("tab-state.bin"),
        [&tab, &edit] (juce::XmlElement& state)
        {
            auto* path = state.getChildByName ("Tab-Path");
            if (path == nullptr)
                return false;
            path->setAttribute ("Value", tab.getFullPathName());
            return edit == nullptr || edit (state);
        },
        error);
    if (error.isNotEmpty())
        ADD_FAILURE() << error;
    return file;
}

/** The parameter element of a session state by its name; null without one. */
juce::XmlElement* parameterNamed (juce::XmlElement& state, const juce::String& name)
{
    for (auto* p : state.getChildWithTagNameIterator ("Parameter"))
        if (p->getStringAttribute ("Name") == name)
            return p;
    return nullptr;
}

/** A state edit that chooses a track (from 0) as a saved session does. */
std::function<bool (juce::XmlElement&)> choosingTrack (int index)
{
    return [index] (juce::XmlElement& state)
    {
        auto* track = parameterNamed (state, "T-Track Index");
        if (track == nullptr)
            return false;
        KNGParameterList names (nullptr, nullptr, nullptr);
        track->setAttribute ("Value", names.convertParameterToString (412, (float) index));
        track->removeAttribute ("Host");
        return true;
    };
}

/** The processor's own state inside a state file the host saved; null when unreadable. */
std::unique_ptr<juce::XmlElement> readSavedState (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    auto outer = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (component->getAllSubText().trim());
    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
}

/** Where the bundle's MIDI output of the last play is written. */
juce::File playedMidiFile() { return TestFolders::getRoot().getChildFile ("tab-out.mid"); }

/** A note-on or note-off of a MIDI file, in seconds. */
struct NoteEvent
{
    double seconds;
    bool on;
    int pitch;
};

/** The note events of a MIDI file in the order the file stores them. Read
    here byte by byte: JUCE's reader sorts a tick's note-offs before its
    note-ons, which hides a note that ends the moment it starts. */
std::vector<NoteEvent> noteEventsInFileOrder (const juce::File& file)
{
    juce::MemoryBlock block;
    std::vector<NoteEvent> events;
    if (! file.loadFileAsData (block) || block.getSize() < 14)
        return events;
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const size_t size = block.getSize();
    auto u32 = [bytes] (size_t at) { return (uint32_t) bytes[at] << 24 | (uint32_t) bytes[at + 1] << 16 | (uint32_t) bytes[at + 2] << 8 | bytes[at + 3]; };
    if (std::memcmp (bytes, "MThd", 4) != 0)
        return events;
    const int division = bytes[12] << 8 | bytes[13];
    if (division <= 0 || division >= 0x8000)
        return events;

    size_t chunk = 8 + u32 (4);
    while (chunk + 8 <= size)
    {
        const size_t end = std::min (size, chunk + 8 + u32 (chunk + 4));
        const bool track = std::memcmp (bytes + chunk, "MTrk", 4) == 0;
        size_t at = chunk + 8;
        double seconds = 0.0, secondsPerTick = 0.5 / division;   // 120 bpm until a tempo says otherwise
        int status = 0;
        auto varLength = [&] {
            uint32_t v = 0;
            while (at < end)
            {
                const uint8_t b = bytes[at++];
                v = (v << 7) | (b & 0x7Fu);
                if ((b & 0x80) == 0)
                    break;
            }
            return v;
        };
        while (track && at < end)
        {
            seconds += varLength() * secondsPerTick;
            if (at >= end)
                break;
            if (bytes[at] & 0x80)
                status = bytes[at++];
            if (status == 0xFF)
            {
                const int type = at < end ? bytes[at++] : 0;
                const uint32_t length = varLength();
                if (type == 0x51 && length == 3 && at + 3 <= end)
                    secondsPerTick = (bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2]) / 1.0e6 / division;
                at += length;
                status = 0;
            }
            else if (status == 0xF0 || status == 0xF7)
            {
                at += varLength();
                status = 0;
            }
            else
            {
                const int kind = status & 0xF0;
                const int count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                if (at + (size_t) count > end)
                    break;
                if (kind == 0x90 || kind == 0x80)
                    events.push_back ({ seconds, kind == 0x90 && bytes[at + 1] > 0, bytes[at] });
                at += (size_t) count;
            }
        }
        chunk = end;
    }
    return events;
}

/** For each note-on of `pitch`, how long it sounds: up to the next note-off of that key in the file. */
std::vector<std::pair<double, double>> soundingSpans (const std::vector<NoteEvent>& events, int pitch)
{
    std::vector<std::pair<double, double>> spans;   // start, length (-1: never ends)
    for (size_t k = 0; k < events.size(); ++k)
    {
        if (! events[k].on || events[k].pitch != pitch)
            continue;
        double length = -1.0;
        for (size_t j = k + 1; j < events.size() && length < 0.0; ++j)
            if (! events[j].on && events[j].pitch == pitch)
                length = events[j].seconds - events[k].seconds;
        spans.push_back ({ events[k].seconds, length });
    }
    return spans;
}

/** Plays a song through the bundle as its default tab (a file other than GPX,
    or with `editState` set, through a state that names it and that it
    changes further), started by the tab-play key with the host's transport
    running, for `seconds`; the note-ons that leave the plug-in's MIDI
    output. The output is in playedMidiFile(); a non-empty `saveState`
    receives the state the session ends with. */
std::vector<Note> playThroughBundle (const juce::File& source, int tempo, double seconds, juce::String* output = nullptr,
                                     const std::function<bool (juce::XmlElement&)>& editState = {},
                                     const juce::File& saveState = {})
{
    KVFirstStart::install();
    KVProperty::setKey ("info", "KGRT", "midiOut", "true");
    const auto defaultTab = juce::File (LocalAppInfo::getInstance().getTabPath()).getChildFile ("Welcome.gpx");
    juce::File state;
    if (source.hasFileExtension ("gpx") && editState == nullptr)
    {
        if (! source.copyFileTo (defaultTab))
            return {};
    }
    else if ((state = stateWithTab (source, editState)) == juce::File())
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

    const auto out = playedMidiFile();
    out.deleteFile();
    juce::StringArray args { "render", HostRunner::bundle(), "--out", TestFolders::getRoot().getChildFile ("tab.wav").getFullPathName(),
                             "--playing", "--tempo", juce::String (tempo),
                             "--seconds", juce::String (seconds), "--block", "16", "--midi", startPath.getFullPathName(),
                             "--midi-out", out.getFullPathName() };
    if (state != juce::File())
        args.addArray ({ "--load-state", state.getFullPathName() });
    if (saveState != juce::File())
        args.addArray ({ "--save-state", saveState.getFullPathName() });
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
        // Endings 1.3. on bar 2 and 2. on bar 3; bar 4, without a mark, closes
        // the repeat four times and belongs to ending 2 before it.
        { "repeat-close-alternate-endings.gpx", [] (const KVTabSong&) { return std::vector<int> { 0, 1, 0, 2, 3, 0, 1, 0, 4 }; }, 9 },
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

TEST (TabSongPlay, ASlideReachesItsTargetAndTheTargetEndsWhereItIsWritten)
{
    // On the third string at 120 bpm: a sixteenth on fret 2 slides (a shift
    // slide) into a sixteenth on fret 14, then the first string plays on.
    // The instrument runs the slide fret by fret but cannot finish it in a
    // sixteenth: the next beat's key switch stops it short, and the target,
    // B4 (69), is struck on its beat. It ends after its sixteenth, where the
    // first string takes over; it rang on to the end of the song.
    using TabTestFiles::GpxBeat;
    const std::string shift = "<Property name=\"Slide\"><Flags>1</Flags></Property>";
    const auto file = TabTestFiles::writeTemp (TabTestFiles::makeGpx ({ { { 16, { { 3, 2, shift } } }, { 16, { { 3, 14, "" } } },
                                                                          { 8, { { 1, 0, "" } } }, { 2, { { 1, 3, "" } } },
                                                                          { 4, { { 1, 8, "" } } } },
                                                                        { { 1, { { 1, 7, "" } } } } }),
                                               "slide-target.gpx");
    playThroughBundle (file, 120, 4.5);
    const auto events = noteEventsInFileOrder (playedMidiFile());
    std::string third;   // what the third string played, for a failure's message
    for (auto& e : events)
        if (e.pitch >= 55 && e.pitch <= 70)
            third += (e.on ? "on " : "off ") + std::to_string (e.pitch) + "@" + std::to_string (e.seconds) + " ";
    SCOPED_TRACE (third);
    const auto spans = soundingSpans (events, 69);
    ASSERT_FALSE (spans.empty());
    bool onItsBeat = false;
    for (auto& [start, length] : spans)
    {
        SCOPED_TRACE (start);
        onItsBeat = onItsBeat || std::abs (start - 0.125) < 0.004;
        EXPECT_GE (length, 0.0) << "never ends";
        EXPECT_LE (start + length, 0.26) << "rings past its written end at 0.25 s";
    }
    EXPECT_TRUE (onItsBeat);
}

TEST (TabSongPlay, ARefusedTrackLeavesThePlayerSilentAndKeepsTheChoice)
{
    // Track 1 plays quarters on the first string; track 2 has twelve strings,
    // which this guitar cannot play. A session chooses track 2 and presses
    // Play: nothing plays (track 1 played in its place), the host says why,
    // and the state saved afterwards still chooses track 2.
    std::vector<uint8_t> quarters, twelve;
    for (int fret : { 0, 2, 3, 5 })
        quarters.insert (quarters.end(), { 0x00, 0x00, 0x40, 0x20, 0x01, (uint8_t) fret });
    for (int fret : { 7, 8, 10, 12 })
        twelve.insert (twelve.end(), { 0x00, 0x00, 0x40, 0x20, 0x01, (uint8_t) fret });
    const auto bytes = TabTestFiles::makeGP3Tracks ({ { 0x03, 4, 4 } }, { {}, { 0x02 } }, { { { 4, quarters }, { 4, twelve } } });
    const auto file = TabTestFiles::writeTemp (bytes, "twelve.gp3");
    ASSERT_NE (KVTabFileLoader::readFile (file, false), nullptr);

    const auto saved = TestFolders::getRoot().getChildFile ("refused-saved.bin");
    saved.deleteFile();
    juce::String output;
    const auto played = playThroughBundle (file, 120, 2.5, &output, choosingTrack (1), saved);
    EXPECT_TRUE (played.empty()) << played.size() << " notes played, the first " << (played.empty() ? 0 : played[0].pitch);
    EXPECT_TRUE (output.contains ("Track 2 cannot be played: a 12-string track")) << output;

    auto state = readSavedState (saved);
    ASSERT_NE (state, nullptr);
    auto* track = parameterNamed (*state, "T-Track Index");
    ASSERT_NE (track, nullptr);
    KNGParameterList names (nullptr, nullptr, nullptr);
    EXPECT_EQ (track->getStringAttribute ("Value"), names.convertParameterToString (412, 1.0f));
}

TEST (TabSongPlay, TheHostSaysWhichNotesNoStringReachesInATrackChosenAfterTheSongLoads)
{
    // Track 1 in standard tuning; track 2 with its low string a fifth down,
    // beyond the tuners, whose open A1 no string reaches. The session's
    // state chooses track 2 after the song loads with track 1 current.
    const std::vector<uint8_t> low { 0x00, 0x00, 0x02, 0x20, 0x01, 0x00 };     // string 6, open
    const std::vector<uint8_t> fourth { 0x00, 0x00, 0x08, 0x20, 0x01, 0x02 };  // string 4, fret 2
    std::vector<uint8_t> beats = low;
    beats.insert (beats.end(), fourth.begin(), fourth.end());
    TabTestFiles::GP3Track retuned;
    retuned.tuning = { 64, 59, 55, 50, 45, 33 };
    const auto bytes = TabTestFiles::makeGP3Tracks ({ { 0x03, 4, 4 } }, { {}, retuned }, { { { 2, beats }, { 2, beats } } });
    const auto file = TabTestFiles::writeTemp (bytes, "retuned-second.gp3");

    juce::String output;
    const auto played = playThroughBundle (file, 120, 1.5, &output, choosingTrack (1));
    EXPECT_TRUE (output.contains ("1 note lies beyond the guitar's strings and stay silent: measure 1 beat 1 (A1)")) << output;
    EXPECT_EQ (output.indexOf ("beyond the guitar's strings"), output.lastIndexOf ("beyond the guitar's strings")) << "said once";
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].pitch, 52);
}

TEST (TabSongPlay, AHarmonicAndItsOpenStringEachSoundTheirLength)
{
    // Quarters on the third string: open G, the natural harmonic at its 12th
    // fret, open G again; then the first string. The harmonic sounds on the
    // open string's key: the end of the note before it came after it and
    // ended it the moment it began. Each note now sounds its quarter.
    using TabTestFiles::GpxBeat;
    const std::string natural = "<Property name=\"HarmonicType\"><HType>Natural</HType></Property>"
                                "<Property name=\"HarmonicFret\"><HFret>12</HFret></Property>";
    const auto file = TabTestFiles::writeTemp (TabTestFiles::makeGpx ({ { { 4, { { 3, 0, "" } } }, { 4, { { 3, 12, natural } } },
                                                                          { 4, { { 3, 0, "" } } }, { 4, { { 1, 0, "" } } } },
                                                                        { { 1, { { 1, 3, "" } } } } }),
                                               "harmonic.gpx");
    playThroughBundle (file, 120, 3.0);
    const auto events = noteEventsInFileOrder (playedMidiFile());
    int early = 0;
    for (auto& e : events)
        if (e.on && e.seconds < 1.45)
        {
            ++early;
            for (auto& [start, length] : soundingSpans (events, e.pitch))
                if (std::abs (start - e.seconds) < 1.0e-6)
                {
                    SCOPED_TRACE (juce::String (e.pitch) + " at " + juce::String (start));
                    EXPECT_GT (length, 0.4) << "cut short";
                }
        }
    EXPECT_GE (early, 3);
}

TEST (TabSongPlay, AGraceBeforeTheFirstBeatLeavesItsNoteOnTheBeat)
{
    // Quarters on the third string: fret 2 with a sixteenth grace on fret 3
    // before it, on the song's first beat; fret 4; fret 5, again with a
    // grace before it; fret 7. Nothing can sound before the first beat: its
    // grace is left out and its note keeps the beat (it played the grace on
    // the beat and the note late). The later grace comes early, as written.
    using TabTestFiles::GpxBeat;
    const std::string before = "<GraceNotes>BeforeBeat</GraceNotes>";
    const auto file = TabTestFiles::writeTemp (TabTestFiles::makeGpx ({ { { 16, { { 3, 3, "" } }, before }, { 4, { { 3, 2, "" } } },
                                                                          { 4, { { 3, 4, "" } } }, { 16, { { 3, 3, "" } }, before },
                                                                          { 4, { { 3, 5, "" } } }, { 4, { { 3, 7, "" } } } },
                                                                        { { 1, { { 1, 0, "" } } } } }),
                                               "grace-first.gpx");
    const auto played = playThroughBundle (file, 120, 2.5);
    ASSERT_GE (played.size(), 5u);
    EXPECT_EQ (played[0].pitch, 57);
    EXPECT_NEAR (played[0].seconds, 0.0, 0.003);
    auto at = [&played] (int pitch, double from, double to) {
        return std::count_if (played.begin(), played.end(), [=] (const Note& p) { return p.pitch == pitch && p.seconds >= from && p.seconds < to; });
    };
    EXPECT_EQ (at (58, 0.0, 0.5), 0) << "the first grace";
    EXPECT_EQ (at (58, 0.87, 0.88), 1) << "the later grace, a quarter's quarter early";
    EXPECT_EQ (at (60, 0.997, 1.003), 1);
}

TEST (TabSongPlay, ANoteTiedOutOfAnIncompleteMeasureSoundsToTheEndOfItsTies)
{
    // 4/4 on the first string at 120 bpm: an eighth rest and a half note on
    // fret 5 (A4), the measure's last eighth left unwritten; the A tied on
    // through the next measure and the first half of the third, then fret 7
    // (B4) and, in the last measure, fret 3 (G4). The A sounds from 0.25 s to
    // the end of its ties at 5 s, struck once; the notes after it keep their places.
    auto beat = [] (int duration, int type, int fret) {
        return std::vector<uint8_t> { 0x00, (uint8_t) duration, 0x40, 0x20, (uint8_t) type, (uint8_t) fret };
    };
    auto joined = [] (std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<uint8_t> eighthRest { 0x40, 0x02, 0x01, 0x00 };
    constexpr int whole = 0xFE, half = 0xFF, quarter = 0x00, plain = 1, tied = 2;
    const auto bytes = TabTestFiles::makeGP3Raw ({ { 0x03, 4, 4 }, { 0 }, { 0 }, { 0 } }, 0,
                                                 { { 2, joined (eighthRest, beat (half, plain, 5)) },
                                                   { 1, beat (whole, tied, 0) },
                                                   { 2, joined (beat (half, tied, 0), beat (half, plain, 7)) },
                                                   { 1, beat (quarter, plain, 3) } });
    const auto file = TabTestFiles::writeTemp (bytes, "tied-out-of-short-bar.gp3");
    const auto played = playThroughBundle (file, 120, 8.5);
    const auto events = noteEventsInFileOrder (playedMidiFile());

    const auto spans = soundingSpans (events, 69);
    ASSERT_EQ (spans.size(), 1u) << "struck once";
    EXPECT_NEAR (spans[0].first, 0.25, 0.003);
    EXPECT_NEAR (spans[0].first + spans[0].second, 5.0, 0.003);
    auto at = [&played] (int pitch, double seconds) {
        return std::count_if (played.begin(), played.end(), [=] (const Note& p) { return p.pitch == pitch && std::abs (p.seconds - seconds) < 0.003; });
    };
    EXPECT_EQ (at (71, 5.0), 1);
    EXPECT_EQ (at (67, 6.0), 1);
    EXPECT_EQ (played.size(), 3u);
}
