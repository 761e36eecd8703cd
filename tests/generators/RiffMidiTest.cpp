/*
 * Checks the way from a riff to a MIDI file and back. Export tests place notes in a MidiRig, call
 * generateFile and read the result with JUCE's own MIDI reader, so a mistake in the writer is not
 * hidden by a matching one in the importer. Import tests write small files through writeMidi, or
 * byte by byte, pass them to convertMidiToRiff and inspect the lanes. The rig's grid is 16 steps
 * of 120 ticks, so a step times 120 gives the tick, and an exported event may sit a tick or two
 * beside it.
 */
#include "GenHarness.h"
#include "generators/KTGRiffer.h"
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"
#include "generators/KVVodivuzi.h"
#include "support/TestFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

namespace
{
// A one-measure riff with its riffer, used both as the source of an export and as the target of an
// import.
struct MidiRig
{
    MidiRig()
    {
        // The star is part of the riff's name but must not reach the file name, as the first
        // export test checks.
        riff.name = "My Riff*";
        riff.measures = 1;
        riff.timeSignature = 2;
        riff.quantize = 2;
        riffer.editedRiff = &riff;
        riffer.quantize = 2;
        riffer.setTimeSignature (2);
        // With humanising off the ticks are exact, and without string key switches the file has no
        // extra low notes, so tests can name single events.
        riffer.exportHumanise = false;
        riffer.exportStringKeySwitches = false;
    }

    // Takes the lane before the step, the reverse of addNote. The lane has to be valid, since the
    // result of addNote is used without a null check. The reference points into the riff, so later
    // changes to it show up in the export.
    KVRiffNote& note (int lane, int begin, int end, int fret, int velocity = 100)
    {
        auto* n = riffer.addNote (begin, lane, fret, velocity, false);
        n->end = end;
        return *n;
    }

    struct Ev { int tick; int kind; int number; int value; int channel; };   // kind: 1 on, 0 off, 2 cc, 3 wheel

    // Flattens the file's single track into events whose times stay in ticks, because nothing
    // converts them to seconds. With any other number of tracks the list comes back empty, and the
    // checks for expected events then fail.
    static std::vector<Ev> read (const juce::File& file, short* format = nullptr, int* division = nullptr)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        int fileType = 0;
        // The true argument lets JUCE add a note-off where a note lacks one.
        EXPECT_TRUE (midi.readFrom (in, true, &fileType));
        if (format != nullptr)
            *format = (short) fileType;
        if (division != nullptr)
            *division = midi.getTimeFormat();
        std::vector<Ev> out;
        if (midi.getNumTracks() != 1)
            return out;
        for (auto* e : *midi.getTrack (0))
        {
            const auto& m = e->message;
            const int t = (int) m.getTimeStamp();
            // JUCE counts a note-on with velocity 0 as a note-off, so such an event ends up with
            // kind 0.
            if (m.isNoteOn())
                out.push_back ({ t, 1, m.getNoteNumber(), m.getVelocity(), m.getChannel() });
            else if (m.isNoteOff())
                out.push_back ({ t, 0, m.getNoteNumber(), m.getVelocity(), m.getChannel() });
            else if (m.isController())
                out.push_back ({ t, 2, m.getControllerNumber(), m.getControllerValue(), m.getChannel() });
            else if (m.isPitchWheel())
                out.push_back ({ t, 3, 0, m.getPitchWheelValue(), m.getChannel() });
        }
        return out;
    }

    // Compares tick, kind and number only. For a wheel event the number is 0, so a match shows
    // that one exists at that tick but not where the wheel stands. Tests that need the value or
    // the channel loop over the events themselves.
    static bool has (const std::vector<Ev>& evs, int tick, int kind, int number)
    {
        return std::any_of (evs.begin(), evs.end(), [=] (const Ev& e) { return e.tick == tick && e.kind == kind && e.number == number; });
    }

    // Built from top to bottom: strummer and riffer need rig's instrument, and riffer needs
    // strummer.
    GenRig rig;
    KVRiff riff;
    KVVodivuzi strummer { rig.instrument.get() };
    KTGRiffer riffer { rig.instrument.get(), &rig.api, nullptr, &strummer };
};
} // namespace

TEST (RiffExport, OneNoteRiffReadBackByAnIndependentReader)
{
    MidiRig r;
    // One step of 120 ticks at the start: the key switch goes out at tick 0, the note one tick
    // later so that the switch is already in force, and the note ends at 120 - 2 = 118. The
    // measure is 16 x 120 = 1920 ticks long, which puts the closing pedal event at 1919.
    r.note (0, 0, 0, 3, 100);
    const auto path = r.riffer.generateFile();
    ASSERT_TRUE (path.isNotEmpty());
    const juce::File file (path);
    EXPECT_EQ (file.getFileName(), "My Riff.mid");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Temp Mid Riff");

    short format = 0;
    int division = 0;
    const auto evs = MidiRig::read (file, &format, &division);
    EXPECT_EQ (format, 1);
    EXPECT_EQ (division, 480);
    EXPECT_TRUE (MidiRig::has (evs, 0, 1, 24));     // the sustain key switch, 0 to 60
    EXPECT_TRUE (MidiRig::has (evs, 60, 0, 24));
    EXPECT_TRUE (MidiRig::has (evs, 1, 1, 43));     // open 40 + fret 3 at tick 1
    EXPECT_TRUE (MidiRig::has (evs, 118, 0, 43));   // ends two ticks before its step's end
    EXPECT_TRUE (MidiRig::has (evs, 1, 3, 0));      // the wheel at rest
    EXPECT_TRUE (MidiRig::has (evs, 1919, 2, 64));  // the pedal lifted at the end
}

TEST (RiffExport, ChannelModeAndStringKeySwitches)
{
    MidiRig r;
    // One entry per string, counting channels from 0, while JUCE counts from 1: string 2 has entry
    // 3 and reads back as channel 4.
    const int32_t channels[6] = { 5, 4, 3, 2, 1, 0 };
    r.riffer.channelTable = channels;
    r.riffer.channelExportMode = true;
    r.note (2, 0, 1, 2);
    auto evs = MidiRig::read (juce::File (r.riffer.generateFile()));
    bool found = false;
    // Note 52 is the open string 2, 50, plus fret 2. Its channel is what matters here, so the loop
    // looks at the event itself instead of using has().
    for (auto& e : evs)
        if (e.kind == 1 && e.number == 52)
        {
            EXPECT_EQ (e.channel, 4);
            found = true;
        }
    EXPECT_TRUE (found);

    MidiRig k;
    k.riffer.exportStringKeySwitches = true;
    // The switch for string 2 is 31 + 2 = 33 and sits at tick 0, one tick before the note it
    // applies to.
    k.note (2, 0, 1, 2);
    evs = MidiRig::read (juce::File (k.riffer.generateFile()));
    EXPECT_TRUE (MidiRig::has (evs, 0, 1, 33));   // 31 + lane, velocity 30
}

TEST (RiffExport, LegatoStrumAndBend)
{
    MidiRig r;
    r.note (1, 0, 3, 5);
    auto& b = r.note (1, 4, 7, 7);
    // Step 4 starts at tick 480 and its switch goes out one tick earlier, at 479. The plain note
    // at step 8 follows a legato note, and its switch comes at 980, not at 959.
    b.legato = 2;
    r.note (1, 8, 11, 5);
    auto& bent = r.note (3, 12, 15, 7);
    bent.setBendType (1);
    auto evs = MidiRig::read (juce::File (r.riffer.generateFile()));
    EXPECT_TRUE (MidiRig::has (evs, 479, 1, 29));          // the hammer-on switch at tk(4)
    EXPECT_TRUE (MidiRig::has (evs, 960 + 20, 1, 24));     // next switch 20 ticks after the next note
    bool wheelUp = false;
    // The wheel rests at 8192 in a range of 0 to 16383, so the bend has to lift it by more than
    // 4000, about half of the way up.
    for (auto& e : evs)
        wheelUp = wheelUp || (e.kind == 3 && e.value > 8192 + 4000);
    EXPECT_TRUE (wheelUp);
    EXPECT_TRUE (MidiRig::has (evs, 1919, 3, 0));           // back to rest at the note's end

    // A strum over two strings that lasts steps 0 to 3. Four steps are 480 ticks, so the pedal
    // event that closes it falls on 479.
    MidiRig s;
    s.note (1, 0, 3, 3);
    s.note (2, 0, 3, 2);
    auto* strum = s.riffer.addNote (0, KVRiffer::strumLane, 0, 90, false);
    strum->end = 3;
    evs = MidiRig::read (juce::File (s.riffer.generateFile()));
    EXPECT_TRUE (MidiRig::has (evs, 0, 2, 64));
    EXPECT_TRUE (MidiRig::has (evs, 0, 1, 91));   // damping at the first strum
    EXPECT_TRUE (MidiRig::has (evs, 1, 1, 93));   // stroke noise
    EXPECT_TRUE (MidiRig::has (evs, 479, 2, 64)); // pedal lifted after the strum
}

TEST (RiffExport, EmptyRiffWritesNothing)
{
    MidiRig r;
    // A name of its own makes the check below meaningful: a file called Nothing.mid could only
    // come from this export.
    r.riff.name = "Nothing";
    EXPECT_EQ (r.riffer.generateFile(), "");
    EXPECT_FALSE (TestFolders::getMakerFolder().getChildFile ("Temp Mid Riff/Nothing.mid").exists());
    // Now there is a note but no measure to hold it, and the export must refuse that as well.
    r.note (0, 0, 0, 3);
    r.riff.measures = 0;
    EXPECT_EQ (r.riffer.generateFile(), "");
}

TEST (RiffExport, NameCannotEscapeAndFailuresAreReported)
{
    MidiRig r;
    r.riff.name = "../../../../tmp/evil*";
    r.note (0, 0, 0, 3);
    // Only the folder is compared: whatever becomes of the dots and slashes in the name, the file
    // has to land directly in the export folder.
    const juce::File file (r.riffer.generateFile());
    EXPECT_EQ (file.getParentDirectory(), TestFolders::getMakerFolder().getChildFile ("Temp Mid Riff"));

    // A plain file takes the place of the export folder, so no output can be created below it. The
    // export has to report that with an empty path. The blocker is deleted at the end because
    // later tests export to the same folder.
    auto blocker = TestFolders::getMakerFolder().getChildFile ("Temp Mid Riff");
    blocker.deleteRecursively();
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_EQ (r.riffer.generateFile(), "");
    blocker.deleteFile();
}

TEST (RiffImport, ExportedRiffComesBack)
{
    MidiRig r;
    r.note (0, 0, 1, 3);
    r.note (2, 4, 5, 2);
    r.note (4, 8, 11, 1);
    auto& fx = r.note (KVRiffer::fxLane, 12, 12, 0);
    fx.articulation = 4;
    const juce::File file (r.riffer.generateFile());

    MidiRig back;
    back.riffer.exportStringKeySwitches = false;
    // The fourth argument is the capo's fret, 0 here.
    ASSERT_TRUE (back.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    // Pitches are compared instead of strings and frets, since the importer picks its own position
    // for a pitch. The three notes are 40 + 3 = 43, 50 + 2 = 52 and 59 + 1 = 60.
    std::vector<std::tuple<int, int, int>> notes;   // begin, end, pitch
    for (int s = 0; s < 6; ++s)
        for (auto& n : back.riff.lanes[(size_t) s])
            if (n.begin >= 0)
                notes.emplace_back (n.begin, n.end, GB_OPEN_STRING_NOTES[s] + n.fret);
    std::sort (notes.begin(), notes.end());
    // The articulation key switches (24) come back as notes below the guitar and are dropped.
    EXPECT_EQ (notes, (std::vector<std::tuple<int, int, int>> { { 0, 1, 43 }, { 4, 5, 52 }, { 8, 11, 60 } }));
    ASSERT_EQ (back.riff.lanes[KVRiff::fxList].size(), 1u);
    EXPECT_EQ (back.riff.lanes[KVRiff::fxList].front().articulation, 4);
    EXPECT_EQ (back.riff.lanes[KVRiff::fxList].front().begin, 12);
}

namespace
{
// Writes the sequences as a format 1 file in the test root and returns it. The stream is closed
// when the function returns, so the caller can read the file at once.
juce::File writeMidi (const juce::String& name, const std::vector<juce::MidiMessageSequence>& tracks, int division = 480)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (division);
    for (auto& t : tracks)
        midi.addTrack (t);
    TestFolders::getRoot().createDirectory();
    auto file = TestFolders::getRoot().getChildFile (name);
    // A JUCE output stream appends to a file that already exists, so an old one of this name has
    // to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

// Builds one track from (note, on, off) in ticks. A negative off leaves the note without a
// note-off, which is how a test makes a note that never ends.
juce::MidiMessageSequence notes (std::initializer_list<std::tuple<int, int, int>> list, int channel = 1)
{
    juce::MidiMessageSequence seq;
    // Times count from a track's first event: a volume event pins it to tick 0.
    seq.addEvent (juce::MidiMessage::controllerEvent (channel, 7, 100), 0.0);
    for (auto& [note, on, off] : list)
    {
        seq.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), on);
        if (off >= 0)
            seq.addEvent (juce::MidiMessage::noteOff (channel, note), off);
    }
    return seq;
}
} // namespace

TEST (RiffImport, StepsStringsAndTrackChoice)
{
    MidiRig r;
    // Note 52 is in both tracks with different lengths. In the first it would run to step 3, so an
    // end of 0 proves that the second was used. Starts round to the nearest step of 120 ticks with
    // halves going down: 60 gives 0, 61 gives 1 and 2000, at 16.67, gives 17.
    auto file = writeMidi ("steps.mid", { notes ({ { 52, 0, 480 } }), notes ({ { 52, 60, 100 }, { 55, 61, 200 }, { 64, 2000, -1 } }) });
    ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    // Second track (more events); F = 0, so 52 sits on string 2 and 55 on string 3.
    ASSERT_EQ (r.riff.lanes[2].size(), 1u);
    ASSERT_EQ (r.riff.lanes[3].size(), 1u);
    EXPECT_EQ (r.riff.lanes[2].front().begin, 0);     // tick 60 rounds down
    EXPECT_EQ (r.riff.lanes[2].front().end, 0);
    EXPECT_EQ (r.riff.lanes[3].front().begin, 1);     // tick 61 rounds up
    EXPECT_EQ (r.riff.lanes[3].front().fret, 0);
    ASSERT_EQ (r.riff.lanes[5].size(), 1u);
    EXPECT_EQ (r.riff.lanes[5].front().begin, 17);    // no note-off: one step long
    EXPECT_EQ (r.riff.lanes[5].front().end, 17);
    EXPECT_EQ (r.riff.measures, 2);                   // tick 2000 lies past the first measure

    // A capo of 3 moves the same note to string 1 at fret 7.
    MidiRig capo;
    // Without a capo 52 is fret 2 on string 2, which lies below the capo at 3. The next lower
    // string is open at 45 and reaches it at fret 7. Frets are counted from the nut, not from the
    // capo.
    file = writeMidi ("capo.mid", { notes ({ { 52, 240, 360 } }) });
    ASSERT_TRUE (capo.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 3, false));
    ASSERT_EQ (capo.riff.lanes[1].size(), 1u);
    EXPECT_EQ (capo.riff.lanes[1].front().fret, 7);
    EXPECT_EQ (capo.riff.lanes[1].front().begin, 2);

    // A file written at 960 ticks per quarter imports at twice its length in steps.
    MidiRig slow;
    // The importer takes ticks as they are and does not scale them by the file's division. Tick
    // 480 is half a quarter here, two steps in time, but 480 / 120 = 4 is the step it gets.
    file = writeMidi ("slow.mid", { notes ({ { 52, 0, 10 }, { 55, 480, 490 } }) }, 960);
    ASSERT_TRUE (slow.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    ASSERT_EQ (slow.riff.lanes[3].size(), 1u);
    EXPECT_EQ (slow.riff.lanes[3].front().begin, 4);
}

TEST (RiffImport, UnreadableFileLeavesTheRiffUnchanged)
{
    MidiRig r;
    r.note (0, 3, 4, 5);
    auto bad = TestFolders::getRoot().getChildFile ("bad.mid");
    TestFolders::getRoot().createDirectory();
    // Starts like a MIDI header and then turns into text, so the failure comes from parsing and
    // not from a missing file, which the second call covers. In both cases the import has to fail
    // before it clears the lanes.
    bad.replaceWithText ("MThd this is not a MIDI file");
    EXPECT_FALSE (r.riffer.convertMidiToRiff (bad.getFullPathName(), 0, false, 0, false));
    EXPECT_FALSE (r.riffer.convertMidiToRiff (TestFolders::getRoot().getChildFile ("missing.mid").getFullPathName(), 0, false, 0, false));
    ASSERT_EQ (r.riff.lanes[0].size(), 1u);
    EXPECT_EQ (r.riff.lanes[0].front().begin, 3);
}

TEST (RiffImport, PatternToStrumLane)
{
    MidiRig r;
    KVChordV1 chord;
    // The names are turned into frets here, ahead of the import, which reads them through the
    // pointer handed to the strummer. The chord must therefore exist until the import is done.
    chord.rootName = "C";
    chord.typeName = "Maj";
    chord.updatePresetIndexAndFrets();
    r.strummer.chord = &chord;
    // A strum key at raw step 0 and a palm-muted up strum (83) at raw step 8, at 480 ticks
    // per quarter and 120 ticks per step; pattern mode halves the steps.
    auto file = writeMidi ("pattern.mid", { notes ({ { 72, 1, 239 }, { 83, 960, 1199 }, { 71, 1440, 1500 } }) });
    // In pattern mode a key stands for an action on the chord, not for a pitch. The ticks 1, 960
    // and 1440 are raw steps 0, 8 and 12 and become steps 0, 4 and 6.
    ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, true, 0, true));
    auto& strums = r.riff.lanes[KVRiff::strumList];
    ASSERT_EQ (strums.size(), 2u);
    EXPECT_EQ (strums.front().begin, 0);
    EXPECT_TRUE (strums.front().downStroke);
    EXPECT_EQ (strums.back().begin, 4);
    EXPECT_FALSE (strums.back().downStroke);
    EXPECT_EQ (strums.back().articulation, 2);
    EXPECT_EQ (strums.front().chordType, 0);
    EXPECT_EQ (r.riff.lanes[1].front().fret, 3);   // the chord's strings under the strum
    // Note 71 plays string 5 of the chord alone at raw step 12.
    ASSERT_FALSE (r.riff.lanes[5].empty());
    EXPECT_EQ (r.riff.lanes[5].back().begin, 6);
}

TEST (RiffImport, OverlapsAndRepeatedKeys)
{
    MidiRig r;
    juce::MidiMessageSequence seq;
    // The first note has no end of its own, so the second start closes it one step earlier, at 4 -
    // 1 = 3. The second ends at 960 / 120 - 1 = 7.
    seq.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90), 0.0);     // no note-off before the next on
    seq.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90), 480.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 55), 960.0);
    auto file = writeMidi ("repeat.mid", { seq });
    ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    ASSERT_EQ (r.riff.lanes[3].size(), 2u);
    EXPECT_EQ (r.riff.lanes[3].front().begin, 0);
    EXPECT_EQ (r.riff.lanes[3].front().end, 3);
    EXPECT_EQ (r.riff.lanes[3].back().begin, 4);
    EXPECT_EQ (r.riff.lanes[3].back().end, 7);
}

TEST (RiffImport, HostileFileStaysBounded)
{
    MidiRig r;
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 90), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 52), 1.0e8);    // a note of days
    // The starts are 61 ticks apart on steps of 120, about two per step, and run on to tick
    // 1220439, far beyond the 64 measures a riff may hold.
    for (int i = 0; i < 20000; ++i)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 90), 500.0 + i * 61.0);
        seq.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 12), 520.0 + i * 61.0);
    }
    auto file = writeMidi ("hostile.mid", { seq });
    ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    // 64 measures of 16 steps are 1024 steps. The long note alone would need over 800000, so both
    // the measure count and the note's end have to be capped.
    EXPECT_EQ (r.riff.measures, 64);
    size_t total = 0;
    for (int s = 0; s < 6; ++s)
    {
        total += r.riff.lanes[(size_t) s].size();
        for (auto& n : r.riff.lanes[(size_t) s])
            EXPECT_LT (n.end, 64 * 16);
    }
    // Holds if a string has at most one note starting on each step, 6 x 1024 = 6144 notes in
    // total.
    EXPECT_LE (total, 6u * 64u * 16u);
}

TEST (RiffImport, TimesPastTheRangeOfIntAreSkipped)
{
    // Written byte by byte: the framework's writer cannot hold such times.
    // Ten deltas of the largest a file can state add up past 2^31 ticks.
    std::vector<uint8_t> track { 0x00, 0x90, 52, 90 };
    // FF FF FF 7F is the longest delta of four bytes, 268435455 ticks. Ten of them make
    // 2684354550, more than the 2147483647 an int can hold, so times must be checked before they
    // are converted.
    for (int i = 0; i < 10; ++i)
        track.insert (track.end(), { 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 90 });
    // A note-off for the first note, then the end-of-track event that closes a MIDI track.
    track.insert (track.end(), { 0x00, 0x80, 52, 0, 0x00, 0xFF, 0x2F, 0x00 });
    // The header states format 0, one track and 0x01E0 = 480 ticks per quarter. Only the lowest
    // byte of the track length is filled in, which works because the track is 4 + 70 + 8 = 82
    // bytes; a longer one must stay below 256.
    std::vector<uint8_t> bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
                                 (uint8_t) track.size() };
    bytes.insert (bytes.end(), track.begin(), track.end());
    const auto file = TestFolders::getRoot().getChildFile ("far.mid");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    MidiRig r;
    ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false));
    std::vector<KVRiffNote> notes;
    for (int s = 0; s < 6; ++s)
        notes.insert (notes.end(), r.riff.lanes[(size_t) s].begin(), r.riff.lanes[(size_t) s].end());
    ASSERT_EQ (notes.size(), 1u) << "only the note at the start is within a riff's 64 measures";
    EXPECT_EQ (notes[0].begin, 0);
    EXPECT_EQ (notes[0].end, 64 * 16 - 1) << "its far note-off holds it to the riff's last step";
}

TEST (RiffExport, DampingNoteOnlyWhenTheChordChangesOrIsMuted)
{
    // Both strums lie over the same string notes, so the chord does not change and the palm mute
    // alone decides whether a second damping note is written.
    for (bool mutedSecond : { false, true })
    {
        MidiRig r;
        r.riffer.exportHumanise = true;   // with swing 0 every offset stays 0
        for (int begin : { 0, 4 })
        {
            r.note (1, begin, begin + 3, 3);
            r.note (2, begin, begin + 3, 2);
            auto* strum = r.riffer.addNote (begin, KVRiffer::strumLane, 0, 90, false);
            strum->end = begin + 3;
            if (begin == 4 && mutedSecond)
                strum->articulation = 2;   // palm mute
        }
        const auto evs = MidiRig::read (juce::File (r.riffer.generateFile()));
        EXPECT_TRUE (MidiRig::has (evs, 0, 1, 91));
        // Compared with the flag instead of expected outright, so the unmuted round also proves
        // that the note is absent.
        EXPECT_EQ (MidiRig::has (evs, 479, 1, 91), mutedSecond) << mutedSecond;   // tk(4) = 4 x 120 - 1
        EXPECT_TRUE (MidiRig::has (evs, 480, 1, 94));                            // the second stroke noise
    }
}

TEST (RiffImport, LowestFretComesFromTheCapoAndTheLowestNote)
{
    struct Case { int note, string, fret; };
    // A capo of 20 with the lowest note 19 above the low string gives F = 0;
    // 18 above gives F = 18 and keeps the note on the low string.
    for (const auto& c : { Case { 59, 4, 0 }, Case { 58, 0, 18 } })
    {
        MidiRig r;
        auto file = writeMidi ("capo20.mid", { notes ({ { c.note, 0, 100 } }) });
        ASSERT_TRUE (r.riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 20, false));
        // With F = 0, 59 is the open string 4. With F = 18, 58 fits only the low string, because
        // string 1 would need fret 58 - 45 = 13, which is below F.
        ASSERT_EQ (r.riff.lanes[(size_t) c.string].size(), 1u) << c.note;
        EXPECT_EQ (r.riff.lanes[(size_t) c.string].front().fret, c.fret) << c.note;
    }
}
