/*
 * Runs a pattern sequencer in the test rig and checks the frame and order of the notes it sends,
 * then checks the MIDI file it writes from a pattern. Tests fill the pattern, and play() publishes
 * a copy, has the sequencer adopt it and starts the clock; edits made afterwards stay unheard
 * until they are published and adopted again. Times follow from 960 ticks and 22050 frames per
 * quarter at 120 bpm. The export tests start no clock and share one output folder on disk, so the
 * test that blocks that folder has to free it again.
 */
#include "GenHarness.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVSequencer.h"
#include "generators/KVUtility.h"
#include "support/TestFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct SeqRig
{
    explicit SeqRig (int ts = 2, int q = 2)
    {
        pattern.name = "Test Pattern";
        seq.pattern = &pattern;
        seq.configure (ts, q);
    }

    // Takes the steps before the velocity, unlike the note struct, whose order is note, velocity,
    // begin, end. The end step is inclusive, so begin equal to end lasts one step.
    void add (int note, int begin, int end, int velocity = 100) { pattern.notes.push_back ({ note, velocity, begin, end }); }

    // The argument scales the time between steps: 1.0 is the grid at 120 bpm, 2.0 makes the steps
    // twice as long.
    void play (double step = 1.0)
    {
        seq.notifyPatternChanged();
        seq.adoptPattern();
        seq.startPlaying (step, &rig.quartersPerFrame, 0.0);
    }

    /** (frame, status, note) of every MIDI event the sequencer sent. */
    std::vector<std::tuple<int64_t, int, int>> events()
    {
        std::vector<std::tuple<int64_t, int, int>> e;
        for (auto& r : rig.records())
            if (r.kind == GenRecord::midi)
                e.emplace_back (r.frame, r.event.status, r.event.data1);
        return e;
    }

    GenRig rig;
    KVSEQPattern pattern;
    KVSequencer seq { rig.instrument.get(), nullptr };
};
} // namespace

TEST (Sequencer, GridGeometry)
{
    struct Case { int ts, q, steps, ticks; };
    // In these rows one more in q doubles the ticks, from 240 at 2 to 480 at 3; signature 4 takes
    // two thirds of that, 320.
    for (const auto& c : { Case { 2, 2, 16, 240 }, Case { 2, 3, 16, 480 }, Case { 4, 3, 12, 320 }, Case { 0, 2, 8, 240 },
                           Case { 5, 2, 9, 160 }, Case { 3, 0, 12, 60 }, Case { 9, 6, 16, 3840 }, Case { 10, 1, 16, 80 } })
    {
        KVSequencer s (nullptr, nullptr);
        EXPECT_EQ (KVSequencer::stepsPerCycleFor (c.ts), c.steps) << c.ts;
        EXPECT_EQ (KVSequencer::ticksPerStepFor (c.ts, c.q), c.ticks) << c.ts << " " << c.q;
    }
}

TEST (Sequencer, StepsFallOnTheBeatAt120BpmIn44)
{
    SeqRig s (2, 2);   // 4/4 at 1/16: a step is a sixteenth, 5512.5 frames
    s.add (74, 0, 1);
    s.add (72, 4, 4);
    s.add (76, 8, 9);
    s.add (71, 12, 15);
    s.play();
    // The ninth onset would come on frame 1 + 8 * 22050 = 176401, one past the run, so exactly
    // eight are expected.
    s.rig.run (2 * 88200);   // two cycles

    auto ons = s.rig.midiFrames (0x90);
    ASSERT_EQ (ons.size(), 8u);
    for (size_t k = 0; k < ons.size(); ++k)
        EXPECT_EQ (ons[k], k == 0 ? 11 : 1 + (int64_t) std::ceil (k * 22050.0)) << "beat " << k;   // every quarter note
}

TEST (Sequencer, TripletSignatureSteps)
{
    SeqRig s (4, 2);   // 4/4Tri at 1/16: 160 ticks = a sixth of a quarter
    s.add (74, 0, 0);
    s.add (72, 3, 3);
    s.add (71, 6, 6);
    s.play();
    s.rig.run (44100);
    auto ons = s.rig.midiFrames (0x90);
    ASSERT_GE (ons.size(), 3u);
    // Frame 1 is the start: the first step ten frames on, the later ones on the grid.
    EXPECT_EQ (ons[0], 11);
    EXPECT_EQ (ons[1], 1 + 3 * 3675);
    EXPECT_EQ (ons[2], 1 + 6 * 3675);
}

TEST (Sequencer, TempoRatioAndTempoModeScaleTheSteps)
{
    // The expected frame is 1 plus 5512.5 times the step, rounded up: a step of 0.5 gives 2756.25,
    // hence 1 + 2757.
    struct Case { double step; int64_t secondStepFrame; };
    // Sync off with a pattern at 60 bpm in a 120 bpm host: step = 2; tempo modes 1 and 2 halve and double.
    for (const auto& c : { Case { 1.0, 1 + 5513 }, Case { 2.0, 1 + 11025 }, Case { 1.0 / KVSequencer::tempoFactor (1), 1 + 2757 },
                           Case { 1.0 / KVSequencer::tempoFactor (2), 1 + 11025 } })
    {
        SeqRig s;
        s.add (74, 0, 0);
        s.add (72, 1, 1);
        s.play (c.step);
        s.rig.run (20000);
        auto ons = s.rig.midiFrames (0x90);
        ASSERT_GE (ons.size(), 2u);
        EXPECT_EQ (ons[1], c.secondStepFrame) << c.step;
    }
}

// A note-off names only its channel and key, so when a key is struck again at once, an off sent
// after the on would cut the new note.
TEST (Sequencer, NoteOffsComeBeforeNoteOnsAndLongNotesEndAtTheWrap)
{
    SeqRig s (0, 2);   // 2/4: 8 steps
    s.add (74, 0, 0);        // one step
    s.add (72, 1, 1);
    s.add (76, 6, 20);       // runs past the cycle: ends at the wrap
    s.play();
    // The wrap comes on frame 44101; a run of 44124 frames gets just past it and stops well before
    // the next cycle's step 1.
    s.rig.run (8 * 5513 + 20);
    const auto e = s.events();
    // Step 1: the off of step 0's note, then the on of step 1's note, in one frame.
    std::vector<std::pair<int, int>> atStep1;
    const int64_t step1Frame = 1 + 5513;
    for (auto& ev : e)
        if (std::get<0> (ev) == step1Frame)
            atStep1.push_back ({ std::get<1> (ev), std::get<2> (ev) });
    EXPECT_EQ (atStep1, (std::vector<std::pair<int, int>> { { 0x80, 74 }, { 0x90, 72 } }));
    // At the wrap (step 8) note 76 ends before note 74 starts again.
    std::vector<std::pair<int, int>> atWrap;
    const int64_t wrapFrame = 1 + (int64_t) std::ceil (8 * 5512.5);
    for (auto& ev : e)
        if (std::get<0> (ev) == wrapFrame)
            atWrap.push_back ({ std::get<1> (ev), std::get<2> (ev) });
    EXPECT_EQ (atWrap, (std::vector<std::pair<int, int>> { { 0x80, 76 }, { 0x90, 74 } }));
}

TEST (Sequencer, SwingStaysWithinItsSpread)
{
    KVUtility::resetGenerator();
    SeqRig s;
    s.seq.swing = 60;
    for (int i = 0; i < 16; ++i)
        s.add (74, i, i);
    s.play();
    s.rig.run (88200);
    auto ons = s.rig.midiFrames (0x90);
    ASSERT_GE (ons.size(), 16u);
    // Swing may bring the next cycle's first hit into the run, so only the first sixteen are
    // compared.
    ons.resize (16);
    // A swing that does nothing would pass the limit check, so at least one hit must also lie more
    // than two frames off the grid.
    bool moved = false;
    for (size_t k = 1; k < ons.size(); ++k)
    {
        const double grid = 1 + k * 5512.5;
        EXPECT_LE (std::abs ((double) ons[k] - grid), 60.0 / 960.0 * 22050.0 + 1.0);
        moved = moved || std::abs ((double) ons[k] - grid) > 2.0;
    }
    EXPECT_TRUE (moved);
}

TEST (Sequencer, SnapshotRingDropsTheTwentiethEdit)
{
    SeqRig s;
    for (int i = 1; i <= 20; ++i)
    {
        s.pattern.bpm = i;
        s.seq.notifyPatternChanged();
    }
    // Nineteen copies can wait at once. Adopting takes the newest of them, 19, and makes room
    // again, so the edit to 99 gets through while edit 20 is never played.
    s.seq.adoptPattern();
    ASSERT_NE (s.seq.playing, nullptr);
    EXPECT_EQ (s.seq.playing->bpm, 19);
    s.pattern.bpm = 99;
    s.seq.notifyPatternChanged();
    s.seq.adoptPattern();
    EXPECT_EQ (s.seq.playing->bpm, 99);
}

TEST (Sequencer, EditsNeverChangeThePlayingSnapshot)
{
    SeqRig s;
    s.add (74, 0, 0);
    s.seq.notifyPatternChanged();
    s.seq.adoptPattern();
    auto held = s.seq.playing;
    s.pattern.notes.clear();
    // Forty rounds are more than the ring can hold, so its places are used again while held still
    // refers to the first copy.
    for (int i = 0; i < 40; ++i)
    {
        s.seq.notifyPatternChanged();
        s.seq.adoptPattern();
    }
    EXPECT_EQ (held->notes.size(), 1u);
    EXPECT_TRUE (s.seq.playing->notes.empty());
}

TEST (Sequencer, TurningOffReleasesEveryVoice)
{
    SeqRig s;
    s.add (74, 0, 0);
    s.play();
    s.rig.run (100);
    KVEngineRoad::stopClock (s.rig.instrument.get(), &s.seq);
    ASSERT_FALSE (s.rig.records().empty());
    EXPECT_EQ (s.rig.records().back().msg.type, KVCtrlMsg::ReleaseAll);
    EXPECT_FALSE (s.seq.isOn());
}

TEST (SequencerExport, PatternIsWrittenAt960TicksAndReadsBack)
{
    SeqRig s;
    s.add (74, 0, 1, 100);
    s.add (72, 4, 4, 90);
    s.add (71, 8, 20, 200);   // velocity byte above 127 is limited; the end is the cycle's end
    s.seq.keySwitchNotes = { 36 };
    const auto path = s.seq.generateFile();
    ASSERT_TRUE (path.isNotEmpty());
    juce::File file (path);
    EXPECT_EQ (file.getFileName(), "Test Pattern.mid");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Temp Mid Strum");

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);
    std::vector<std::tuple<int, bool, int, int>> seen;   // tick, on, note, velocity
    const auto* track = midi.getTrack (0);
    for (auto* e : *track)
        if (e->message.isNoteOnOrOff())
            seen.emplace_back ((int) e->message.getTimeStamp(), e->message.isNoteOn(), e->message.getNoteNumber(),
                               e->message.getVelocity());
    // At 240 ticks a step, note 72 on step 4 spans 960 to 1199, one tick short of step 5. Key
    // switch 36 goes first at tick 0 and note 74 follows at tick 1. The note entered as running to
    // step 20 stops at 3839, the last tick of a cycle of 3840.
    const std::vector<std::tuple<int, bool, int, int>> expected = {
        { 0, true, 36, 80 },   { 1, true, 74, 100 },  { 60, false, 36, 80 }, { 479, false, 74, 100 },
        { 960, true, 72, 90 }, { 1199, false, 72, 90 }, { 1920, true, 71, 127 }, { 3839, false, 71, 127 },
    };
    EXPECT_EQ (seen, expected);
}

TEST (SequencerExport, NothingToWriteGivesNoFile)
{
    SeqRig s;
    s.pattern.name = "Empty";
    EXPECT_EQ (s.seq.generateFile(), "");
    EXPECT_FALSE (TestFolders::getMakerFolder().getChildFile ("Temp Mid Strum/Empty.mid").exists());

    s.seq.keySwitchNotes = { 40, 43 };
    const auto path = s.seq.generateFile();
    ASSERT_TRUE (path.isNotEmpty());
    // The extra parentheses keep this an object; without them the line would declare a function.
    juce::FileInputStream in ((juce::File (path)));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getTrack (0)->getNumEvents(), 5);   // two notes on and off, end of track
}

TEST (SequencerExport, FileNamesStayInTheirFolder)
{
    for (const char* name : { "../../escape", "/abs/path", "..", "a/b\\c", "" })
    {
        SeqRig s;
        s.pattern.name = name;
        s.add (74, 0, 0);
        const auto path = s.seq.generateFile();
        ASSERT_TRUE (path.isNotEmpty()) << name;
        EXPECT_EQ (juce::File (path).getParentDirectory(), TestFolders::getMakerFolder().getChildFile ("Temp Mid Strum")) << name;
    }
}

TEST (SequencerExport, FailedWriteIsReportedAsFailed)
{
    // A plain file where the export folder should be: the folder cannot be made.
    auto blocker = TestFolders::getMakerFolder().getChildFile ("Temp Mid Strum");
    // Earlier exports may have left a real folder here, which has to go before a file can take its
    // name.
    blocker.deleteRecursively();
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    SeqRig s;
    s.add (74, 0, 0);
    EXPECT_EQ (s.seq.generateFile(), "");
    // Later exports need this name free to create their folder.
    blocker.deleteFile();
}

TEST (Sequencer, ReconfigureFromGlobalOrOwnSettings)
{
    SeqRig s;
    s.pattern.timeSignature = 4;   // 4/4Tri
    s.pattern.quantize = 3;
    s.pattern.bpm = 60;
    // With true, the signature, quantize and tempo passed in win, and the pattern's own 4, 3 and
    // 60 bpm are ignored.
    s.seq.reconfigure (true, 2, 2, 0, 120.0, true);
    EXPECT_EQ (s.seq.stepsPerCycle, 16);
    EXPECT_EQ (s.seq.ticksPerStep, 240);
    EXPECT_DOUBLE_EQ (s.seq.step, 1.0);
    s.seq.reconfigure (false, 2, 2, 1, 120.0, true);
    EXPECT_EQ (s.seq.stepsPerCycle, 12);
    EXPECT_EQ (s.seq.ticksPerStep, 320);
    EXPECT_DOUBLE_EQ (s.seq.multiplier, 320.0 / 960.0);
    EXPECT_DOUBLE_EQ (s.seq.step, 1.0);   // 120 / 60, halved by tempo mode 1
    EXPECT_EQ (s.seq.hitIndex, 1.0);
    EXPECT_EQ (s.seq.position, 0.0);
}
