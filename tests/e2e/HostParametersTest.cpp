// The host parameters as a real host sees them: through the built VST3 bundle
// loaded in the console host.

#include "HostRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
/** Runs the console host with its own product folder; returns its output. */
struct HostRun
{
    int exitCode = -1;
    juce::String output;
};

class HostParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("KORVANE_HOME", {});
        ASSERT_TRUE (home.createDirectory());
        ::setenv ("KORVANE_HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::setenv ("KORVANE_HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    HostRun runHost (const juce::StringArray& arguments)
    {
        const auto result = HostRunner::run (arguments);
        return { result.exitCode, result.output };
    }

    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kgrt-host-params", "") };
    juce::String previousHome;
};
} // namespace

TEST_F (HostParametersTest, TheHostSeesTwoHundredEighteenParametersAndBypass)
{
    // For automation: the 218 host-visible parameters and the bypass. Beside
    // them, not automatable, one parameter per MIDI channel for each of the
    // 128 controllers, channel pressure and pitch bend: what a VST3 host
    // sends them as.
    const auto run = runHost ({ "info", KGRT_BUNDLE_PATH });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("\nparameters: 219\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("\ncontroller-parameters: 2080\n")) << run.output;
}

namespace
{
/** The instance-state document inside a state file that kgrt-host saved. */
std::unique_ptr<juce::XmlElement> readSavedState (const juce::String& statePath)
{
    juce::MemoryBlock saved;
    if (! juce::File (statePath).loadFileAsData (saved))
        return nullptr;
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock componentState;
    if (! componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

float savedParameter (const juce::XmlElement& state, const juce::String& name)
{
    auto* element = state.getChildByAttribute ("Name", name);
    return element != nullptr ? element->getStringAttribute ("Value").getFloatValue() : -1000.0f;
}
} // namespace

TEST_F (HostParametersTest, AHostChangeIsKeptInTheSavedState)
{
    const auto statePath = home.getChildFile ("state.bin").getFullPathName();
    const auto wavPath = home.getChildFile ("out.wav").getFullPathName();

    // "M-Master Vol" (id 2, 0..2) at normalised 0.75 is 1.5.
    const auto run = runHost ({ "render", KGRT_BUNDLE_PATH, "--out", wavPath, "--seconds", "0.1",
                                "--param", "2=0.75", "--save-state", statePath });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto state = readSavedState (statePath);
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getTagName(), "KTG_STATE");
    EXPECT_NEAR (savedParameter (*state, "M-Master Vol"), 1.5f, 0.01f);
}

TEST_F (HostParametersTest, ParameterIdsAreTheInstrumentsOwnNumbers)
{
    // The published id of parameter 2 is 50, the text "2"'s hash: "50" still
    // names parameter 50 ("R-Dice Style", 0..3), and "vst3:50" names parameter 2.
    struct Case { const char* param; const char* name; float expected; const char* untouched; float untouchedValue; };
    const Case cases[] = {
        { "50=1", "R-Dice Style", 3.0f, "M-Master Vol", 0.9f },
        { "vst3:50=0.75", "M-Master Vol", 1.5f, "R-Dice Style", 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto statePath = home.getChildFile ("ids.bin").getFullPathName();
        const auto run = runHost ({ "render", KGRT_BUNDLE_PATH, "--out", home.getChildFile ("ids.wav").getFullPathName(),
                                    "--seconds", "0.1", "--param", c.param, "--save-state", statePath });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        auto state = readSavedState (statePath);
        ASSERT_NE (state, nullptr) << c.param;
        EXPECT_NEAR (savedParameter (*state, c.name), c.expected, 0.01f) << c.param;
        EXPECT_NEAR (savedParameter (*state, c.untouched), c.untouchedValue, 0.01f) << c.param;
    }
}
