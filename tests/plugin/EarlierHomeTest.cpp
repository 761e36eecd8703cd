// A maker folder made by an earlier version of the product: the factory
// files it installed and the user never touched are brought up to date at
// start, so its Default preset gets the controller bindings an earlier one
// lacked; a file the user edited or saved over is kept as it is.

#include "plugin/LocalAppInfo.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"

#include "KGRTBinaryData.h"

#include <gtest/gtest.h>

namespace earlierhome
{
juce::File fixture (const char* name)
{
    return TestFolders::getSourceDir().getChildFile ("tests/fixtures/presets").getChildFile (name);
}

juce::File defaultPreset() { return juce::File (LocalAppInfo::getInstance().getPresetsPath()).getChildFile ("Default.kgrtstate"); }
juce::File defaultRiff() { return juce::File (LocalAppInfo::getInstance().getRiffPath()).getChildFile ("Default.griff"); }

/** A maker folder holding the given files, as an earlier version left it. */
void makeEarlierHome (std::initializer_list<std::pair<juce::File, juce::MemoryBlock>> files)
{
    TestFolders::resetMakerFolder();
    for (const auto& [file, content] : files)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
    }
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::MemoryBlock embedded (const char* resourceName)
{
    int size = 0;
    const char* data = KGRTBinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

TEST (EarlierHome, UntouchedFactoryFilesAreBroughtUpToDateAndTheWheelsAndPedalAnswer)
{
    makeEarlierHome ({ { defaultPreset(), contentOf (fixture ("earlier-Default.kgrtstate")) },
                       { defaultRiff(), contentOf (fixture ("earlier-Default.griff")) } });

    ProcessorFixture started;   // first start runs as the instance is made
    EXPECT_EQ (contentOf (defaultPreset()), embedded ("Default_kgrtstate"));
    EXPECT_EQ (contentOf (defaultRiff()), embedded ("Default_griff"));

    started.prepare (44100.0, 256);
    started.process (256);
    auto& list = started.processor->getParameterList();
    const struct { const char* source; juce::MidiMessage message; int parameterId; float expected; } cases[] = {
        { "pitch wheel", juce::MidiMessage::pitchWheel (1, 0), 16, -1.0f },
        { "modulation wheel", juce::MidiMessage::controllerEvent (1, 1, 127), 17, 1.0f },
        { "hold pedal", juce::MidiMessage::controllerEvent (1, 64, 127), 307, 1.0f },
    };
    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        midi.addEvent (c.message, 17);
        started.process (256, midi);
        EXPECT_FLOAT_EQ (list.getParameter (c.parameterId), c.expected) << c.source;
    }
}

TEST (EarlierHome, AFactoryFileTheUserChangedIsKept)
{
    const auto earlier = contentOf (fixture ("earlier-Default.kgrtstate"));
    const auto earlierText = earlier.toString();
    ASSERT_TRUE (earlierText.contains ("Rating=\"0\""));

    juce::MemoryBlock appended (earlier);
    appended.append ("\r\n", 2);
    const struct { const char* what; juce::MemoryBlock content; } cases[] = {
        { "edited, same length", juce::MemoryBlock (earlierText.replace ("Rating=\"0\"", "Rating=\"5\"").toRawUTF8(), earlier.getSize()) },
        { "saved over, one line longer", appended },
        { "the user's own preset", juce::MemoryBlock ("<KTG_STATE Name=\"Mine\"/>", 24) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeEarlierHome ({ { defaultPreset(), c.content } });
        ProcessorFixture started;
        EXPECT_EQ (contentOf (defaultPreset()), c.content);
    }
}
} // namespace earlierhome
