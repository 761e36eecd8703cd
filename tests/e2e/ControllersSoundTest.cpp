// Controllers and pitch bend played from a MIDI file through the real bundle.
// A VST3 host hands them to the plug-in only as changes of the parameters the
// plug-in's MIDI mapping names; they must reach the instrument at their own
// frame, whatever the host's block size, and be heard as the instrument
// answers them: the hold pedal keeps released notes ringing, the modulation
// wheel sets the vibrato, the pitch wheel bends, all-notes-off and
// all-sound-off silence, a learned controller drives its parameter.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "PitchMeasure.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace
{
constexpr double controllerRate = 48000.0;
constexpr double framesPerTick = controllerRate / 1920.0;   // 960 ticks a quarter note at 120 bpm

/** A message at a time in seconds. */
struct Timed
{
    juce::MidiMessage message;
    double seconds;
};

juce::File writeTimedFile (const std::vector<Timed>& events, const juce::String& name)
{
    juce::MidiMessageSequence track;
    for (const auto& e : events)
        track.addEvent (e.message, std::round (e.seconds * 1920.0));
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile (name + ".mid"));
}

juce::AudioBuffer<float> readRender (const juce::File& file)
{
    double rate = 0.0;
    return HostRunner::readWav (file, rate);
}

/** Renders the events through the bundle; extra arguments after the common ones. */
juce::AudioBuffer<float> renderEvents (const std::vector<Timed>& events, const juce::String& name, double seconds,
                                       const juce::StringArray& extra = { "--block", "512" })
{
    const auto wavFile = TestFolders::getRoot().getChildFile (name + ".wav");
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                             "--midi", writeTimedFile (events, name).getFullPathName(),
                             "--seconds", juce::String (seconds), "--rate", juce::String (controllerRate),
                             // The voices alone: no effects or amplifier tail after a panic.
                             "--param", "60=0", "--param", "205=0" };
    args.addArray (extra);
    const auto result = HostRunner::run (args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return readRender (wavFile);
}

/** The first frame where the two renders differ by more than 24-bit rounding; -1 when none does. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const int frames = std::min (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
            if (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) > 1.0e-6f)
                return i;
    return -1;
}

float rmsBetween (const juce::AudioBuffer<float>& audio, double from, double to)
{
    const int start = (int) (from * controllerRate), length = (int) ((to - from) * controllerRate);
    return std::max (audio.getRMSLevel (0, start, length), audio.getRMSLevel (1, start, length));
}

/** The fundamental of a steady stretch by normalised autocorrelation, refined
    by a parabola through the best lag. */
double controllerTestPitch (const juce::AudioBuffer<float>& audio, double from, double to, double lowHz, double highHz)
{
    return measureFundamental (audio.getReadPointer (0, (int) (from * controllerRate)), (int) ((to - from) * controllerRate),
                               controllerRate, lowHz, highHz);
}

/** Controller 3 has no binding and no meaning: the stand-in a reference render plays in a controller's place. */
juce::MidiMessage unboundController() { return juce::MidiMessage::controllerEvent (1, 3, 0); }
} // namespace

TEST (ControllersSound, EachControllerActsAtItsFrameAtAnyBlockSize)
{
    installGeneratedLibrary();
    // Keys held from the start; the controller at 0.3 s, on no block boundary.
    // A chord for the mix controllers, a fretted note for the wheels (without
    // the poly bender only a single fretted note bends). The vibrato is the
    // wheel's own (automatic vibrato off), so that it moves the pitch at once.
    const double at = 0.3 + 7.0 / 1920.0;
    const int frame = (int) std::round (at * 1920.0) * (int) framesPerTick;
    const std::vector<int> chord { 45, 52 }, fretted { 57 };
    const struct { const char* name; std::vector<int> keys; juce::MidiMessage message; } cases[] = {
        { "volume", chord, juce::MidiMessage::controllerEvent (1, 7, 20) },
        { "pan", chord, juce::MidiMessage::controllerEvent (1, 10, 0) },
        { "all-notes-off", chord, juce::MidiMessage::allNotesOff (1) },
        { "all-sound-off", chord, juce::MidiMessage::allSoundOff (1) },
        { "pitch-wheel-down", fretted, juce::MidiMessage::pitchWheel (1, 0) },
        { "pitch-wheel-half-down", fretted, juce::MidiMessage::pitchWheel (1, 0x1000) },
        { "pitch-wheel-half-up", fretted, juce::MidiMessage::pitchWheel (1, 0x3000) },
        { "modulation-wheel", fretted, juce::MidiMessage::controllerEvent (1, 1, 127) },
    };
    auto play = [at] (const std::vector<int>& keys, const juce::MidiMessage& controller)
    {
        std::vector<Timed> events;
        for (int key : keys)
            events.push_back ({ juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.0 });
        events.push_back ({ controller, at });
        for (int key : keys)
            events.push_back ({ juce::MidiMessage::noteOff (1, key), 0.9 });
        return events;
    };
    const juce::StringArray manualVibrato { "--param", "316=0" };
    auto blocks = [&manualVibrato] (juce::StringArray options)
    {
        options.addArray (manualVibrato);
        return options;
    };
    for (const auto& c : cases)
    {
        // The stand-in splits the host's blocks where the controller does.
        const auto reference = renderEvents (play (c.keys, unboundController()), juce::String (c.name) + "-reference",
                                             1.0, blocks ({ "--block", "512" }));
        const auto moved = renderEvents (play (c.keys, c.message), c.name, 1.0, blocks ({ "--block", "512" }));
        const int first = firstDifference (reference, moved);
        EXPECT_GE (first, frame) << c.name << ": heard before it was played";
        EXPECT_LT (first, frame + 8) << c.name << ": not heard at its frame";

        for (const auto& other : { juce::StringArray { "--block", "4096", "--random-blocks" },
                                   juce::StringArray { "--block", "64" } })
        {
            const auto otherBlocks = renderEvents (play (c.keys, c.message), juce::String (c.name) + "-other",
                                                   1.0, blocks (other));
            EXPECT_EQ (firstDifference (moved, otherBlocks), -1)
                << c.name << ": the host's block size moved it (" << other.joinIntoString (" ") << ")";
        }
    }
}

TEST (ControllersSound, ControllersAreHeardAsTheInstrumentAnswersThem)
{
    installGeneratedLibrary();
    auto note = [] (int key, double on, double off)
    {
        return std::vector<Timed> { { juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), on },
                                    { juce::MidiMessage::noteOff (1, key), off } };
    };
    auto with = [] (std::vector<Timed> events, const juce::MidiMessage& message, double seconds)
    {
        events.push_back ({ message, seconds });
        return events;
    };

    // The hold pedal, pressed before the key is let go, keeps the note ringing.
    {
        const auto held = renderEvents (with (note (45, 0.0, 0.4), juce::MidiMessage::controllerEvent (1, 64, 127), 0.1),
                                        "pedal", 2.0);
        const auto free = renderEvents (with (note (45, 0.0, 0.4), unboundController(), 0.1), "no-pedal", 2.0);
        const float heldRms = rmsBetween (held, 1.0, 1.5), freeRms = rmsBetween (free, 1.0, 1.5);
        EXPECT_GT (heldRms, 0.0005f) << "the pedal did not hold the released note";
        EXPECT_GT (heldRms, 10.0f * freeRms);
    }

    // The pitch wheel bends in proportion to its travel: its ends by the bend
    // range (2 semitones), half way by half of it.
    {
        const auto straight = renderEvents (with (note (57, 0.0, 1.0), unboundController(), 0.2), "straight", 1.0);
        const double straightHz = controllerTestPitch (straight, 0.4, 0.7, 80.0, 1000.0);
        const struct { int wheel; double cents; } bends[] = { { 0, -200.0 }, { 0x1000, -100.0 },
                                                               { 0x3000, 100.0 }, { 0x3fff, 200.0 } };
        for (const auto& b : bends)
        {
            const auto bent = renderEvents (with (note (57, 0.0, 1.0), juce::MidiMessage::pitchWheel (1, b.wheel), 0.2),
                                            "bent", 1.0);
            const double cents = 1200.0 * std::log2 (controllerTestPitch (bent, 0.4, 0.7, 80.0, 1000.0) / straightHz);
            EXPECT_NEAR (cents, b.cents, 10.0) << "wheel at " << b.wheel;
        }
    }

    // The modulation wheel up: the pitch wavers; without it, it holds.
    {
        auto spread = [] (const juce::AudioBuffer<float>& audio)
        {
            double low = 1.0e9, high = 0.0;
            for (double t = 0.4; t < 1.3; t += 0.05)
            {
                const double hz = controllerTestPitch (audio, t, t + 0.05, 80.0, 1000.0);
                low = std::min (low, hz);
                high = std::max (high, hz);
            }
            return 1200.0 * std::log2 (high / low);
        };
        const auto wavering = renderEvents (with (note (57, 0.0, 1.5), juce::MidiMessage::controllerEvent (1, 1, 127), 0.2),
                                            "vibrato", 1.5);
        const auto steady = renderEvents (with (note (57, 0.0, 1.5), unboundController(), 0.2), "steady", 1.5);
        EXPECT_GT (spread (wavering), 30.0);
        EXPECT_LT (spread (steady), 5.0);
    }

    // All notes off and all sound off silence held notes within a short fade.
    for (const auto& panic : { juce::MidiMessage::allNotesOff (1), juce::MidiMessage::allSoundOff (1) })
    {
        const auto silenced = renderEvents (with (note (45, 0.0, 1.5), panic, 0.5), "panic", 1.5);
        const auto ringing = renderEvents (with (note (45, 0.0, 1.5), unboundController(), 0.5), "no-panic", 1.5);
        EXPECT_GT (rmsBetween (ringing, 0.6, 1.0), 0.001f);
        EXPECT_LT (rmsBetween (silenced, 0.6, 1.0), 1.0e-5f) << panic.getDescription();
    }
}

namespace
{
/** A state file kgrt-host saved, with one more learned controller: the
    instance-state document inside the host's wrapper gets a "Control" row. */
bool addLearnedController (const juce::File& saved, const juce::File& learned, int controller, const char* parameter)
{
    juce::MemoryBlock data;
    if (! saved.loadFileAsData (data))
        return false;
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return false;
    auto state = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    if (state == nullptr)
        return false;
    auto* control = new juce::XmlElement ("Control");
    control->setAttribute ("ID", 4 + controller + 1);
    control->setAttribute ("Parameter", parameter);
    state->insertChildElement (control, 0);

    juce::MemoryBlock newComponentState;
    juce::AudioProcessor::copyXmlToBinary (*state, newComponentState);
    component->deleteAllTextElements();
    component->addTextElement (newComponentState.toBase64Encoding());
    juce::MemoryBlock newData;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, newData);
    return learned.replaceWithData (newData.getData(), newData.getSize());
}
} // namespace

TEST (ControllersSound, ALearnedControllerDrivesItsParameterThroughTheBundle)
{
    installGeneratedLibrary();
    const auto saved = TestFolders::getRoot().getChildFile ("plain.state");
    const auto learned = TestFolders::getRoot().getChildFile ("learned.state");
    const auto first = HostRunner::run ({ "render", HostRunner::bundle(), "--out",
                                          TestFolders::getRoot().getChildFile ("plain.wav").getFullPathName(),
                                          "--seconds", "0.1", "--save-state", saved.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    // Controller 75, learned onto the master volume, pulled to zero.
    ASSERT_TRUE (addLearnedController (saved, learned, 75, "M-Master Vol"));

    const std::vector<Timed> events { { juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0.0 },
                                      { juce::MidiMessage::controllerEvent (1, 75, 0), 0.3 },
                                      { juce::MidiMessage::noteOff (1, 52), 0.9 } };
    const auto withLearned = renderEvents (events, "learned", 1.0,
                                           { "--block", "512", "--load-state", learned.getFullPathName() });
    const auto withoutLearned = renderEvents (events, "unlearned", 1.0,
                                              { "--block", "512", "--load-state", saved.getFullPathName() });
    EXPECT_GT (rmsBetween (withLearned, 0.1, 0.3), 0.001f) << "the note sounds until the controller moves";
    EXPECT_GT (rmsBetween (withoutLearned, 0.5, 0.9), 0.001f);
    EXPECT_LT (rmsBetween (withLearned, 0.5, 0.9), 1.0e-5f) << "the learned controller did not turn the volume down";
}
