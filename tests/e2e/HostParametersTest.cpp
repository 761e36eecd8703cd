// The host parameters as a real host sees them: through the built VST3 bundle
// loaded in the console host.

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

    HostRun runHost (juce::StringArray arguments)
    {
        arguments.insert (0, KGRT_HOST_PATH);
        juce::ChildProcess child;
        HostRun run;
        if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;
        run.output = child.readAllProcessOutput();
        if (child.waitForProcessToFinish (120000))
            run.exitCode = (int) child.getExitCode();
        return run;
    }

    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kgrt-host-params", "") };
    juce::String previousHome;
};
} // namespace

TEST_F (HostParametersTest, TheHostSeesTwoHundredEighteenParametersAndBypass)
{
    const auto run = runHost ({ "info", KGRT_BUNDLE_PATH });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("parameters: 219\n")) << run.output;
}

TEST_F (HostParametersTest, AHostChangeIsKeptInTheSavedState)
{
    const auto statePath = home.getChildFile ("state.bin").getFullPathName();
    const auto wavPath = home.getChildFile ("out.wav").getFullPathName();

    // "M-Master Vol" (id 2, 0..2) at normalised 0.75 is 1.5.
    const auto run = runHost ({ "render", KGRT_BUNDLE_PATH, "--out", wavPath, "--seconds", "0.1",
                                "--param", "2=0.75", "--save-state", statePath });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (statePath).loadFileAsData (saved));
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (wrapper, nullptr);
    auto* component = wrapper->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock componentState;
    ASSERT_TRUE (componentState.fromBase64Encoding (component->getAllSubText().trim()));
    auto state = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getTagName(), "KTG_STATE");

    auto* master = state->getChildByAttribute ("Name", "M-Master Vol");
    ASSERT_NE (master, nullptr);
    EXPECT_NEAR (master->getStringAttribute ("Value").getFloatValue(), 1.5f, 0.01f);
}
