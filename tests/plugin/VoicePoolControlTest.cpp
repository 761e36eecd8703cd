// What the editor's controls do to the voices the instrument holds: the cycle
// mode switch starts the round robin again, and a riff-page strum click ends
// only what the control module plays.

#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"
#include "engine/KVVoice.h"
#include "ui/pages/settings/SamplePage.h"

#include <gtest/gtest.h>

namespace
{
struct PlayingInstance
{
    PlayingInstance()
    {
        juce::String error;
        installed = installGeneratedLibrary (error);
        EXPECT_TRUE (installed) << error;
        fixture = std::make_unique<ProcessorFixture>();
        fixture->processor->setNonRealtime (true);
        fixture->prepare (44100.0, 512);
        fixture->process (512);   // this thread is the audio thread from here on
    }

    KVAudioModule& voices() { return fixture->processor->getInstrument().audioModule; }
    KNGParameterList& parameters() { return fixture->processor->getParameterList(); }

    void play (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 200);
        fixture->process (512, midi);
    }

    bool installed = false;
    std::unique_ptr<ProcessorFixture> fixture;
};
} // namespace

TEST (VoicePoolControl, SwitchingTheCycleModeStartsTheRoundRobinAgain)
{
    PlayingInstance p;
    ASSERT_TRUE (p.installed);
    p.parameters().setParameter (317, 1.0f);   // takes in turn

    // Some notes play takes that go round; play until the turn has moved on.
    for (int note = 40; note < 90 && p.voices().getCycleCounter() == 0; ++note)
        p.play (note);
    ASSERT_NE (p.voices().getCycleCounter(), 0) << "no note moved the round robin";

    p.parameters().setParameter (317, 0.0f);
    EXPECT_EQ (p.voices().getCycleCounter(), 0);
}

TEST (VoicePoolControl, CycleResetMakesTheNextNotePlayTheFirstTakeAgain)
{
    const struct { float mode; const char* name; } modes[] = { { 0.0f, "separate cycles" }, { 1.0f, "round robin" } };
    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.name);
        PlayingInstance p;
        ASSERT_TRUE (p.installed);
        p.parameters().setParameter (317, m.mode);
        // The latest voice of the open low E's sustain (a release may start noises after it).
        auto lastTake = [&p]() -> const KVSample* {
            const auto& active = p.voices().getActiveVoices();
            for (auto it = active.rbegin(); it != active.rend(); ++it)
                if ((*it)->sample != nullptr && (*it)->sample->info.groupId == 84 && (*it)->sample->info.rootNote == 40)
                    return (*it)->sample;
            return nullptr;
        };

        // The open low E has two loud takes: the second note plays the other one.
        p.play (40);
        const KVSample* first = lastTake();
        ASSERT_NE (first, nullptr);
        p.play (40);
        ASSERT_NE (lastTake(), first) << "the takes go round";
        p.play (40);
        ASSERT_EQ (lastTake(), first);

        // On the first take's turn no more: the settings' Cycle Reset starts the turn again.
        SamplePage page (nullptr, p.fixture->processor.get(), &p.parameters());
        page.buttonClicked (&page.getCycleResetButton());
        p.play (40);
        EXPECT_EQ (lastTake(), first);
        p.play (40);
        EXPECT_NE (lastTake(), first);
    }
}

TEST (VoicePoolControl, AStrumClickReleasesOnlyWhatTheControlModuleHolds)
{
    PlayingInstance p;
    ASSERT_TRUE (p.installed);

    // A voice the control module does not hold: it was started before the
    // recorder took the control module's place.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    p.fixture->process (512, midi);
    ASSERT_FALSE (p.voices().getActiveVoices().empty());
    auto& recorder = p.fixture->record();

    auto& controller = p.fixture->processor->getPluginController();
    controller.setPendingStrum ({});
    KVCtrlMsg click;
    click.type = KVCtrlMsg::StartStrum;
    controller.postCtrlMsg (click);
    p.fixture->process (512);

    EXPECT_EQ (std::count (recorder.ctrlTypes.begin(), recorder.ctrlTypes.end(), (int) KVCtrlMsg::ReleaseAllShort), 1)
        << "the control module hears the release";
    ASSERT_FALSE (p.voices().getActiveVoices().empty());
    for (auto* voice : p.voices().getActiveVoices())
        EXPECT_FALSE (voice->releasing) << "a voice the control module does not hold keeps sounding";
}
