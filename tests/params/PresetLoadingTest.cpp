/*
 * Round-trips one parameter for each of four preset kinds: its value is saved to an XML file,
 * changed in the list, and expected back once that kind's manager has loaded the file. The
 * compressor's manager is then given three paths it must refuse, and its parameter has to keep its
 * value. The files go into the test folder, and one fixture serves all cases.
 */
#include "presets/KVFxPresetFile.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
juce::File writePreset (const juce::XmlElement& document, const juce::String& name)
{
    const auto file = TestFolders::getRoot().getChildFile (name);
    document.writeTo (file);
    return file;
}
} // namespace

TEST (PresetLoading, EffectAndAmplifierPresetsLoadThroughTheirManagers)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& access = list.getStateAccess();

    const struct { PresetType kind; int id; float saved; float changed; } cases[] = {
        { compressorPreset, 63, 250.0f, 800.0f },   // release time, ms
        { delayPreset, 140, 1.0f, -1.0f },         // tap 6 activated
        { reverbPreset, 200, 40.0f, 120.0f },      // pre-delay, ms
        { ampPreset, 207, 7.0f, 3.0f },            // 57 head tone
    };
    for (const auto& c : cases)
    {
        // The document is built from the list's current values, so the saved value must be set
        // before it is created and the other value only after. In the first row, parameter 63 goes
        // 250, file, 800, then back to 250 on loading.
        list.setParameter (c.id, c.saved);
        const float stored = list.getParameter (c.id);   // as clamped by the parameter's range
        auto document = c.kind == ampPreset ? KVFxPresetFile::createAmpPreset (access, "Tester", "Rock")
                                            : KVFxPresetFile::createEffectPreset (c.kind, access, "Tester", "Rock");
        ASSERT_NE (document, nullptr);
        // The kind's number in the name keeps the four cases from overwriting each other's files.
        const auto file = writePreset (*document, "preset-" + juce::String ((int) c.kind) + ".xml");

        list.setParameter (c.id, c.changed);
        auto* manager = list.getPresetManager (c.kind);
        ASSERT_TRUE (manager->loadPreset (file.getFullPathName())) << "kind " << (int) c.kind;
        EXPECT_FLOAT_EQ (list.getParameter (c.id), stored) << "kind " << (int) c.kind;
        EXPECT_FALSE (list.loadingState);
    }

    // A preset of another kind, a broken file and a missing one change nothing.
    list.setParameter (63, 333.0f);
    const auto reverb = writePreset (*KVFxPresetFile::createEffectPreset (reverbPreset, access, "T", "Rock"), "other.xml");
    const auto broken = TestFolders::getRoot().getChildFile ("broken.xml");
    // The text ends inside an attribute, so it cannot be parsed as XML.
    broken.replaceWithText ("<Compressor><Parameter Name=");
    for (const auto& path : { reverb.getFullPathName(), broken.getFullPathName(),
                              TestFolders::getRoot().getChildFile ("missing.xml").getFullPathName() })
    {
        EXPECT_FALSE (list.getPresetManager (compressorPreset)->loadPreset (path)) << path;
        EXPECT_FLOAT_EQ (list.getParameter (63), 333.0f);
    }
}
