/*
 * Runs a whole processor through ProcessorFixture, block by block, and checks what reaches the
 * engine and what comes back to the host. Where events matter, a test takes the fixture's
 * recorder, feeds a MIDI buffer to process and then reads the calls the recorder logged with their
 * frames. Transport tests attach a FakePlayHead instead and read the tempo and position that the
 * parameter list holds after each block. The later tests cover MIDI output, bypass, suspension and
 * parameter changes made on a second thread while blocks run.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

TEST (ProcessorAudioPath, EngineRateAndEventPositionForEveryHostRate)
{
    // An event's engine frame is its host frame times engine rate over host rate. At 96000 the
    // engine runs at 48000, so frame 300 becomes 150; at 32000 it also runs at 48000, so 300
    // becomes 450. A rate of 50000 is kept as it is.
    const struct { double host; float engine; float factor; int eventFrame; int engineFrame; } cases[] = {
        { 44100, 44100, 1.0f, 300, 300 },  { 48000, 48000, 1.0f, 300, 300 },
        { 88200, 44100, 0.5f, 300, 150 },  { 96000, 48000, 0.5f, 300, 150 },
        { 176400, 44100, 0.25f, 300, 75 }, { 192000, 48000, 0.25f, 300, 75 },
        { 32000, 48000, 1.5f, 300, 450 },  { 64000, 48000, 0.75f, 300, 225 },
        { 50000, 50000, 1.0f, 300, 300 },
    };

    // One processor is prepared again for each rate, so a factor left over from the case before
    // would show up as a wrong frame.
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    for (const auto& c : cases)
    {
        // The recorder keeps its calls from case to case; without this the count of one below
        // would fail from the second rate on.
        recorder.midiCalls.clear();
        fixture.prepare (c.host);
        auto& instrument = fixture.processor->getInstrument();
        EXPECT_EQ (instrument.sampleRate, c.engine) << c.host;
        EXPECT_FLOAT_EQ (instrument.eventPositionFactor, c.factor) << c.host;
        EXPECT_DOUBLE_EQ (fixture.processor->getParameterList().sampleRate, c.engine);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.eventFrame);
        fixture.process (1024, midi);
        ASSERT_EQ (recorder.midiCalls.size(), 1u) << c.host;
        EXPECT_EQ (recorder.midiCalls[0].blockFrame, c.engineFrame) << c.host;
    }
}

TEST (ProcessorAudioPath, OddBlockSizesKeepEventsOnTheirFrames)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    fixture.prepare (44100);

    // The sizes sit around 512 and well past it. The note goes on the last frame of a short block
    // and on frame 512 of a longer one: size 7 gives 6, 513 and 4096 both give 512. At 44100 the
    // position factor is 1, so the recorded frame must equal the host's.
    for (int blockSize : { 1, 7, 511, 512, 513, 1300, 4096 })
    {
        recorder.midiCalls.clear();
        const int frame = std::min (512, blockSize - 1);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), frame);
        fixture.process (blockSize, midi);
        ASSERT_EQ (recorder.midiCalls.size(), 1u) << blockSize;
        EXPECT_EQ (recorder.midiCalls[0].blockFrame, frame) << blockSize;
    }
}

TEST (ProcessorAudioPath, HostMidiBecomesEngineEvents)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    fixture.prepare (48000);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 10);
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 20);
    // These four bytes are the payload only; JUCE adds the start and end bytes of the message
    // itself.
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 30);
    midi.addEvent (juce::MidiMessage::midiClock(), 40);
    fixture.process (256, midi);

    ASSERT_EQ (recorder.midiCalls.size(), 2u) << "system exclusive and one-byte messages are dropped";
    const auto& bend = recorder.midiCalls[0].event;
    // The status holds the message kind without its channel, 0xE0 and not the 0xE2 sent on the
    // wire. JUCE counts channels from 1 and the engine event from 0, so channel 3 arrives as 2.
    EXPECT_EQ (bend.status, 0xE0);
    EXPECT_EQ (bend.channel, 2);
    EXPECT_EQ (bend.numBytes, 3);
    EXPECT_EQ (bend.fromHost, 1);
    EXPECT_EQ (bend.tag, -1);
    const auto& program = recorder.midiCalls[1].event;
    EXPECT_EQ (program.status, 0xC0);
    // A program change has a single data byte, so the event is two bytes long and the program
    // number sits in data1.
    EXPECT_EQ (program.numBytes, 2);
    EXPECT_EQ (program.data1, 5);
}

TEST (ProcessorAudioPath, TransportFallbacksAndTempo)
{
    ProcessorFixture fixture;
    fixture.prepare (44100);
    auto& list = fixture.processor->getParameterList();
    FakePlayHead head;
    fixture.processor->setPlayHead (&head);

    head.hasPosition = false;
    fixture.process (64);
    EXPECT_EQ (list.bpm, 120.0) << "no position: the tempo is left as it was";

    head.hasPosition = true;
    head.info.setBpm (90.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 6, 8 });
    fixture.process (64);
    EXPECT_EQ (list.bpm, 90.0);
    EXPECT_EQ (list.timeSigDenominator, 8);
    // 90 beats a minute over 60 seconds is 1.5 a second; the denominator of 8 does not enter into
    // it.
    EXPECT_DOUBLE_EQ (list.beatsPerSecond, 1.5);
    EXPECT_DOUBLE_EQ (list.beatsPerSample, 1.5 / 44100.0);

    // An empty position differs from no position at all: the fallbacks replace the 90 bpm and the
    // 8 of the block before instead of keeping them.
    head.info = {};   // a position without tempo: 120 bpm, 4/4
    fixture.process (64);
    EXPECT_EQ (list.bpm, 120.0);
    EXPECT_EQ (list.timeSigDenominator, 4);

    // The block before left the tempo at 120, and zero, a negative value, not-a-number and
    // infinity must each leave it there.
    for (double bad : { 0.0, -10.0, (double) std::nan (""), (double) INFINITY })
    {
        head.info.setBpm (bad);
        fixture.process (64);
        EXPECT_EQ (list.bpm, 120.0) << "a tempo of " << bad << " is refused";
    }
    // The processor keeps a bare pointer to the play head, and head, declared after the fixture,
    // is destroyed before it, so it is detached first.
    fixture.processor->setPlayHead (nullptr);
}

TEST (ProcessorAudioPath, HostStopAfterPlayingResetsOnce)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    fixture.prepare (44100);
    auto& list = fixture.processor->getParameterList();
    FakePlayHead head;
    fixture.processor->setPlayHead (&head);

    head.info.setIsPlaying (true);
    head.info.setPpqPosition (3.5);
    fixture.process (128);
    EXPECT_TRUE (list.hostPlaying);
    EXPECT_DOUBLE_EQ (list.hostPosition, 3.5);
    EXPECT_TRUE (recorder.ctrlTypes.empty());

    // The reset comes from the change from playing to stopped, so the second stopped block adds
    // none. The head still reports quarter 3.5 here, yet hostPosition must read 0 while the host
    // is stopped.
    head.info.setIsPlaying (false);
    fixture.process (128);
    fixture.process (128);
    EXPECT_FALSE (list.hostPlaying);
    EXPECT_EQ (list.hostPosition, 0.0);
    ASSERT_EQ (recorder.ctrlTypes.size(), 1u) << "one reset, however many stopped blocks follow";
    EXPECT_EQ (recorder.ctrlTypes[0], KVCtrlMsg::ReleaseAll);
    fixture.processor->setPlayHead (nullptr);
}

TEST (ProcessorAudioPath, MidiOutputOnlyWhenSwitchedOn)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    recorder.passThroughNotes = true;
    fixture.prepare (96000);
    auto& list = fixture.processor->getParameterList();

    for (bool enabled : { false, true })
    {
        list.midiOutEnabled = enabled;
        juce::MidiBuffer midi;
        // At 96000 the engine runs at half the rate: host frame 600 is engine frame 300 and has to
        // be scaled back to 600 on its way out.
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 600);
        auto out = fixture.process (1024, midi);
        // Checked with the output off as well, since notes left in the instrument's buffer could
        // pile up or leave in a later block.
        EXPECT_TRUE (fixture.processor->getInstrument().midiOut.isEmpty()) << "cleared every block";

        if (! enabled)
        {
            EXPECT_TRUE (out.isEmpty());
            continue;
        }
        ASSERT_EQ (out.getNumEvents(), 1);
        const auto event = *out.begin();
        EXPECT_TRUE (event.getMessage().isNoteOn());
        EXPECT_EQ (event.samplePosition, 600) << "the note leaves at the host frame it came in";
    }
}

TEST (ProcessorAudioPath, BuffersItCannotRenderAreSilencedAndBypassTouchesNothing)
{
    ProcessorFixture fixture;
    fixture.prepare (44100);

    // Four channels are more than the stereo buffers used elsewhere. They are filled with 0.7
    // first, so the zero magnitude can only come from the processor clearing them.
    juce::AudioBuffer<float> wide (4, 256);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (wide.getWritePointer (ch), 0.7f, 256);
    juce::MidiBuffer midi;
    fixture.processor->processBlock (wide, midi);
    EXPECT_EQ (wide.getMagnitude (0, 256), 0.0f);

    juce::AudioBuffer<float> stereo (2, 256);
    juce::FloatVectorOperations::fill (stereo.getWritePointer (0), 0.3f, 256);
    juce::FloatVectorOperations::fill (stereo.getWritePointer (1), 0.3f, 256);
    // The note is there to show that bypass leaves the MIDI buffer alone too: it must still hold
    // this one event afterwards.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);
    fixture.processor->processBlockBypassed (stereo, midi);
    EXPECT_EQ (stereo.getSample (1, 100), 0.3f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}

TEST (ProcessorAudioPath, SuspendedProcessingProducesNothing)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    fixture.prepare (44100);
    fixture.processor->suspendAudioIO (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    fixture.process (128, midi);
    // Processing is resumed before the recorder is read, but no block runs in between, so the
    // empty list speaks for the suspended block alone.
    fixture.processor->suspendAudioIO (false);
    EXPECT_TRUE (recorder.midiCalls.empty());
}

TEST (ProcessorAudioPath, ParameterChangesFromAnotherThreadWhileProcessing)
{
    // The last value the other thread gives each parameter: a fraction of its range.
    auto valueFor = [] (const KVParam& p, int round) { return p.minValue + (p.maxValue - p.minValue) * (float) ((p.paramId + round) % 7) / 6.0f; };
    // Each value is one of seven evenly spaced points of the range, picked by (id + round) % 7, so
    // it moves on every round. In the last round, 39, id 413 gives 452 % 7 = 4, four sixths of the
    // way from minimum to maximum.
    constexpr int rounds = 40;

    ProcessorFixture fixture;
    fixture.prepare (48000);
    auto& list = fixture.processor->getParameterList();
    // Left out: switches that change other parameters, so that the last value
    // given is not the last value they hold (the players stop each other; the
    // amplifier mixer's solos and mutes switch each other).
    auto independent = [] (int i) { return (i < 406 || i > 412) && (i < 426 || i > 435); };
    std::atomic<bool> done { false };
    std::thread setter ([&]
    {
        for (int round = 0; round < rounds; ++round)
            for (int i = 0; i < 468; ++i)
                if (independent (i))
                    fixture.processor->setParameterFromAudio (i, valueFor (*list.getParam (i), round));
        done = true;
    });

    // The fixed seed gives the same series of block sizes, from 1 to 4096 frames, on every run;
    // how many blocks run depends on the setter thread.
    juce::Random random (42);
    // Runs at least 300 blocks and goes on until the setter has finished, so that its changes
    // arrive while blocks are being processed.
    for (int block = 0; block < 300 || ! done.load(); ++block)
        fixture.process (1 + random.nextInt (4096));
    // No fatal assertion may stand between starting the thread and this join: it would return from
    // the test and destroy a joinable std::thread, which ends the program.
    setter.join();
    // One more block after the join takes in changes that came during or after the loop's last
    // block; only then can the values be compared.
    fixture.process (16);

    // The same values given to an instance that does not run yet apply at once: the reference.
    ProcessorFixture reference;
    // Only the last round is replayed, in the same id order as the setter used, because some
    // parameters write others and the order decides which value stays.
    for (int i = 0; i < 468; ++i)
        if (independent (i))
            reference.processor->setParameterFromAudio (i, valueFor (*list.getParam (i), rounds - 1));

    // The pedal values 445..456 are also written by the amplifier choice and
    // the heads' knobs (their presets): the effects run in the order of the
    // latest changes, so the values given last win there too.
    for (int i = 0; i < 468; ++i)
        EXPECT_FLOAT_EQ (list.getParameter (i), reference.processor->getParameterList().getParameter (i)) << "id " << i;
    // Matching parameters do not prove that the engine followed, so its own copies are compared as
    // well. The whole-number fields take the value with its fraction cut off, and doubling is on
    // above 0.5.
    EXPECT_EQ (fixture.processor->getInstrument().masterTune, (int) list.getParameter (413));
    EXPECT_EQ (fixture.processor->getInstrument().cycleMode, (int) list.getParameter (317));
    EXPECT_EQ (fixture.processor->getInstrument().doubling, list.getParameter (9) > 0.5f);
}

TEST (ProcessorAudioPath, MidiOutputLeavesInTheBlockWhereTheNoteSounds)
{
    // A note played at a block's last frame leaves in that block at that
    // frame; at 96 kHz the engine's frame for host frames 510 and 511 began
    // before the note, so it sounds from the next engine frame, the next
    // block's first two frames, and leaves there. One the editor plays after
    // a block was rendered sounds from the next block's first frame and
    // leaves there.
    struct Case { const char* name; double rate; int hostFrame; bool fromEditor; int expectedBlock; int expectedFrame; };
    // At 32000 Hz, host frame 511 is engine frame 766.5 and must still map back to 511 in block 0.
    // At 96000 Hz it is 255.5; the next whole engine frame, 256, is the first of the next block,
    // since 512 host frames make 256 engine frames. The host frame of -1 is not read for editor
    // notes.
    for (const auto& tc : { Case { "host note, last frame, 44100 Hz", 44100.0, 511, false, 0, 511 },
                            Case { "host note, last frame, 32000 Hz", 32000.0, 511, false, 0, 511 },
                            Case { "host note, last frame, 96000 Hz", 96000.0, 511, false, 1, 0 },
                            Case { "editor note, 44100 Hz", 44100.0, -1, true, 1, 0 },
                            Case { "editor note, 96000 Hz", 96000.0, -1, true, 1, 0 } })
    {
        ProcessorFixture fixture;
        auto& recorder = fixture.record();
        recorder.passThroughNotes = true;
        fixture.prepare (tc.rate);
        fixture.processor->getParameterList().midiOutEnabled = true;

        juce::MidiBuffer first;
        if (tc.fromEditor)
        {
            KVMidiEvent event;
            event.numBytes = 3;
            event.status = 0x90;
            event.data1 = 64;
            event.data2 = 90;
            // The note is posted before block 0 runs, yet it is expected at frame 0 of block 1, so
            // block 0 has to go out without it.
            ASSERT_TRUE (fixture.processor->getPluginController().postMidiEvent (event));
        }
        else
        {
            first.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), tc.hostFrame);
        }

        std::vector<std::pair<int, int>> noteOns;   // (block, frame)
        for (int block = 0; block < 3; ++block)
        {
            // Only block 0 carries input; the two empty blocks after it give a late note, or a
            // repeated one, room to appear.
            const auto out = fixture.process (512, block == 0 ? first : juce::MidiBuffer {});
            for (const auto metadata : out)
            {
                // The bounds are checked for every event that leaves, not just for the note-on
                // that is collected.
                EXPECT_GE (metadata.samplePosition, 0) << tc.name;
                EXPECT_LT (metadata.samplePosition, 512) << tc.name << ": past the end of its block";
                if (metadata.getMessage().isNoteOn())
                    noteOns.emplace_back (block, metadata.samplePosition);
            }
        }
        // Comparing the whole list makes a lost or doubled note fail, as well as one in the wrong
        // place.
        EXPECT_EQ (noteOns, (std::vector<std::pair<int, int>> { { tc.expectedBlock, tc.expectedFrame } })) << tc.name;
    }
}
