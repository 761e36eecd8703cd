/*
 * Checks the plugin processor from construction to destruction: what a start leaves on disk and in
 * shared tables, how settings, state blobs and state files are read back, and which bus layouts
 * and languages it accepts. Most tests build a ProcessorFixture, change a setting or hand over a
 * state, and then look at the processor's parameter list, buffer size or players. Settings are
 * picked up while a processor is constructed, so a test that edits one writes it first and builds
 * the fixture it examines afterwards. Settings files, the instance counters and the chosen
 * language outlive a single fixture, which is why tests compare with a starting count or reset a
 * value before relying on it.
 */
#include "control/LocalCtrlModule.h"
#include "engine/KVDSHelper.h"
#include "generators/KVUtility.h"
#include "plugin/KVLocalisedStrings.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
// Reads the setting back through KVProperty rather than from a live processor, and as text, so
// numbers are compared as strings such as "8192".
juce::String setting (const char* section, const char* key)
{
    return KVProperty::readKey (section, "KGRT", key).toString();
}
} // namespace

TEST (ProcessorLifecycle, FirstStartCreatesFoldersSettingsAndTranslation)
{
    // The reset has to come before the fixture: the folders and files checked below must come from
    // this start, not from an earlier test.
    TestFolders::resetMakerFolder();
    ProcessorFixture fixture;
    auto& info = LocalAppInfo::getInstance();

    for (const auto& folder : { info.getPresetsPath(), info.getTunePath(), info.getLocalisationPath(),
                                info.getRiffPath(), info.getPatternPath(), info.getChordPath(), info.getTabPath() })
        EXPECT_TRUE (juce::File (folder).isDirectory()) << folder;

    EXPECT_EQ (setting ("info", "Version"), "3.5.0");
    EXPECT_EQ (setting ("info", "BufSize"), "8192");
    EXPECT_TRUE (juce::File (info.getLocalisationPath() + "/Translation_EN.txt").existsAsFile());
    EXPECT_EQ (fixture.processor->getBufSize(), 8192);
    EXPECT_TRUE (KVUtility::hasInited);
    // The table holds pitch ratios in cents with an offset of 2400: entry i is 2^((i - 2400) /
    // 1200). Entry 4800 is therefore 2^2 = 4, 3600 is 2^1 = 2, and 2400 is the unity point.
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[4800], 4.0f);
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[3600], 2.0f);
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[2400], 1.0f);
}

TEST (ProcessorLifecycle, MissingLibraryReportsTheLoaderCodes)
{
    ProcessorFixture fixture;
    const auto status = fixture.processor->getLoadingStatus();
    EXPECT_EQ (status, "7; 14; ") << "common and finger databases both missing: the codes are summed";
    // The instrument keeps its database name even though loading failed.
    EXPECT_EQ (fixture.processor->getInstrument().dbName, "KGRTFg");
}

TEST (ProcessorLifecycle, InstancesCountThemselvesInAnyOrder)
{
    // Counts are taken relative to this start, since the counters are static and need not be zero
    // when the test begins.
    const int before = KVUtility::instanceCount;
    const auto instrumentsBefore = KVDSHelper::getNumInstruments();

    auto a = std::make_unique<Kgrt3AudioProcessor>();
    auto b = std::make_unique<Kgrt3AudioProcessor>();
    // The thread name ends in the instance count at construction, so the second processor built
    // here carries before + 2.
    EXPECT_TRUE (b->getThreadName().endsWith (juce::String (before + 2)));
    auto c = std::make_unique<Kgrt3AudioProcessor>();
    EXPECT_EQ (KVUtility::instanceCount, before + 3);
    EXPECT_EQ (KVDSHelper::getNumInstruments(), instrumentsBefore + 3);

    b.reset();
    auto d = std::make_unique<Kgrt3AudioProcessor>();
    // With b gone, two of the three are left, so d is again number before + 3, the number c was
    // built with. The suffix is a live count, not a unique id.
    EXPECT_TRUE (d->getThreadName().endsWith (juce::String (before + 3))) << "names repeat after a destruction";
    // Destroyed in an order that is neither that of construction nor its reverse; both counters
    // must still come back to their start.
    a.reset();
    d.reset();
    c.reset();
    EXPECT_EQ (KVUtility::instanceCount, before);
    EXPECT_EQ (KVDSHelper::getNumInstruments(), instrumentsBefore);
}

TEST (ProcessorLifecycle, CorruptSettingsAreKeptAsideAndRewritten)
{
    // This first processor makes sure the settings exist before they are overwritten; only the
    // second one, built after the damage, reads the broken text.
    ProcessorFixture first;
    const auto file = KVProperty::getSettingsFile ("info", "KGRT");
    ASSERT_TRUE (file.replaceWithText ("<plist><dict><key>BufSize"));   // cut short

    ProcessorFixture second;
    EXPECT_EQ (setting ("info", "BufSize"), "8192");
    EXPECT_EQ (second.processor->getBufSize(), 8192);
    // withFileExtension replaces the last extension, so the damaged copy is expected in the same
    // folder under the same base name.
    EXPECT_TRUE (file.withFileExtension (".plist.corrupt").existsAsFile());
}

TEST (ProcessorLifecycle, BadBufferSizesFallBackToTheDefault)
{
    for (const char* value : { "0", "abc", "-4096", "999999999", "" })
    {
        // Each pass needs two processors: the first so that the settings file is there to edit,
        // the second because the buffer size is read during construction.
        ProcessorFixture setup;
        KVProperty::setKey ("info", "KGRT", "BufSize", value);
        ProcessorFixture fixture;
        EXPECT_EQ (fixture.processor->getBufSize(), Kgrt3AudioProcessor::defaultBufSize) << value;
    }
    // A valid size other than the default shows that the setting is really used, which the
    // fallback cases alone could not.
    KVProperty::setKey ("info", "KGRT", "BufSize", "4096");
    ProcessorFixture fixture;
    EXPECT_EQ (fixture.processor->getBufSize(), 4096);
}

TEST (ProcessorLifecycle, StateRoundTripAndBadBlobsLeaveTheInstanceAlone)
{
    ProcessorFixture source;
    source.processor->getParameterList().presetText = "My Sound";
    juce::MemoryBlock state;
    source.processor->getStateInformation (state);
    // copyXmlToBinary puts eight bytes, a marker and a text length, before the XML, so a state of
    // eight bytes or fewer would hold no document.
    ASSERT_GT (state.getSize(), 8u);

    ProcessorFixture target;
    target.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (target.processor->getParameterList().presetText, "My Sound");

    juce::MemoryBlock again;
    target.processor->getStateInformation (again);
    EXPECT_EQ (again, state) << "saved, restored and saved again: identical";

    // Truncated, empty and random blobs change nothing.
    juce::MemoryBlock randomBytes (300);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (7);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) random.nextInt (256);

    // A document that stops inside a UTF-8 character (the framework's parser
    // would read past its end).
    const std::string cutText = "<KTG_STATE Name=\"x\"><Parameter Name=\"\xF0";
    // Built by hand so that the header is valid and the text gets as far as the parser: four
    // marker bytes copied from a real state, four bytes of length, then the text. Here the text is
    // 38 bytes, making a blob of 46. Its last byte, F0, opens a four-byte UTF-8 character whose
    // other three bytes are absent.
    juce::MemoryBlock cut (8);
    cut.copyFrom (state.getData(), 0, 4);
    // The length is stored little-endian, whatever the machine's own byte order.
    const auto cutLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) cutText.size());
    cut.copyFrom (&cutLength, 4, 4);
    cut.append (cutText.data(), cutText.size());

    // The first entry is a header whose length promises text that does not follow; the second
    // breaks off halfway through the document. The pointers refer to blocks that must stay alive
    // and unchanged until the loop ends.
    const std::vector<std::pair<const void*, int>> blobs = {
        { state.getData(), 8 }, { state.getData(), (int) state.getSize() / 2 }, { nullptr, 0 }, { "", 0 },
        { randomBytes.getData(), (int) randomBytes.getSize() }, { cut.getData(), (int) cut.getSize() }
    };
    for (const auto& blob : blobs)
    {
        target.processor->setStateInformation (blob.first, blob.second);
        EXPECT_EQ (target.processor->getParameterList().presetText, "My Sound");
    }
    // After the refused blobs the instance must still prepare and render a block, not merely keep
    // its preset name.
    target.prepare (44100);
    target.process (512);
}

TEST (StateRoot, AStateUnderAnotherRootIsApplied)
{
    // The document's root tag is not read: whatever it is called, the
    // elements it holds set the instance, and what it does not hold stays.
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    // Parameter 3 is left out of the document below, so its 40 must survive the restore.
    fixture.processor->setParameterFromGUI (3, 40.0f, nullptr);
    list.presetText = "Before";

    juce::XmlElement foreign ("SOMETHING_ELSE");
    foreign.setAttribute ("Name", "Renamed");
    auto* volume = foreign.createNewChildElement ("Parameter");
    volume->setAttribute ("Name", "M-Master Vol");
    volume->setAttribute ("Value", "1.5");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (foreign, blob);

    fixture.processor->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (list.getParameter (2), 1.5f) << "the parameter it names";
    EXPECT_EQ (list.presetText, "Renamed");
    EXPECT_FLOAT_EQ (list.getParameter (3), 40.0f) << "a parameter it does not name keeps its value";

    // The host's parameter at index 2 is the same one as id 2 in the list. It stores a 0 to 1
    // value, so it is converted back to its range before comparing, with a small tolerance for the
    // rounding.
    auto* hostVolume = dynamic_cast<juce::RangedAudioParameter*> (fixture.processor->getParameters()[2]);
    ASSERT_NE (hostVolume, nullptr);
    EXPECT_NEAR (hostVolume->convertFrom0to1 (hostVolume->getValue()), 1.5f, 1e-4f) << "the host sees it";

    const auto file = TestFolders::getRoot().getChildFile ("foreign.kgrtstate");
    // A value different from the 1.5 already applied, so that the last check can pass only if the
    // file was really loaded.
    volume->setAttribute ("Value", "0.25");
    // The file is plain XML text, without the binary header the host's blob carries.
    ASSERT_TRUE (foreign.writeTo (file));
    EXPECT_TRUE (fixture.processor->loadStateFromFile (file.getFullPathName())) << "a state file under another root loads";
    EXPECT_FLOAT_EQ (list.getParameter (2), 0.25f);
}

TEST (ProcessorLifecycle, StateFilesAreWrittenAndReadBack)
{
    ProcessorFixture fixture;
    fixture.processor->getParameterList().presetText = "Saved";
    const auto file = TestFolders::getRoot().getChildFile ("state.kgrtstate");
    ASSERT_TRUE (fixture.processor->saveStateToFile (file.getFullPathName()));
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    // Changed between saving and loading, otherwise the name would match even if loading did
    // nothing.
    fixture.processor->getParameterList().presetText = "Other";
    ASSERT_TRUE (fixture.processor->loadStateFromFile (file.getFullPathName()));
    EXPECT_EQ (fixture.processor->getParameterList().presetText, "Saved");

    EXPECT_FALSE (fixture.processor->saveStateToFile ("/nonexistent-folder/x/state.kgrtstate"))
        << "a failed save is reported as failed";
    EXPECT_FALSE (fixture.processor->loadStateFromFile (TestFolders::getRoot().getChildFile ("missing").getFullPathName()));
}

TEST (ProcessorLifecycle, DescriptorAnswers)
{
    ProcessorFixture fixture;
    auto& p = *fixture.processor;
    EXPECT_EQ (p.getName(), "Korvane Guitar RT");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Korvane Guitar RT");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST (LocalisedStrings, OnlyTheFirstSelectionWritesAndInstalls)
{
    ProcessorFixture installed;   // the settings files and the translation exist
    // Sets the shared language index to a value no language has, so the next selection counts as
    // the first even if one was made earlier in this process.
    KVLocalisedStrings::langType_ = -1;
    // "none" serves as a marker: it stays in the settings unless selectLanguage writes over it.
    KVProperty::setKey ("info", "KGRT", "Language", "none");

    KVLocalisedStrings::selectLanguage ("English");
    EXPECT_EQ (KVLocalisedStrings::langType_, 0);
    EXPECT_EQ (setting ("info", "Language"), "English");
    // juce::translate returns its argument when no translation is found, so a different text
    // proves that the mapping is installed.
    EXPECT_NE (juce::translate ("LoadSamplesFailed"), "LoadSamplesFailed");

    KVProperty::setKey ("info", "KGRT", "Language", "none");
    // The lower-case spelling counts as the same language, so the marker must stay.
    KVLocalisedStrings::selectLanguage ("english");
    EXPECT_EQ (setting ("info", "Language"), "none") << "the same language again changes nothing";

    // The first start installs the Chinese translation beside the English one;
    // without its file the texts stay untranslated.
    const juce::File chinese (LocalAppInfo::getInstance().getLocalisationPath() + "/Translation_CN.txt");
    EXPECT_TRUE (chinese.existsAsFile());
    chinese.deleteFile();
    KVLocalisedStrings::selectLanguage ("chinese");
    EXPECT_EQ (KVLocalisedStrings::langType_, 1);
    EXPECT_EQ (setting ("info", "Language"), "Chinese");
    EXPECT_EQ (juce::translate ("LoadSamplesFailed"), "LoadSamplesFailed") << "missing file: untranslated";

    // An unknown name falls back to index 0, English, here coming from Chinese at 1.
    KVLocalisedStrings::selectLanguage ("Klingon");
    EXPECT_EQ (KVLocalisedStrings::langType_, 0);
}

TEST (ProcessorLifecycle, BusLayouts)
{
    ProcessorFixture fixture;
    using Set = juce::AudioChannelSet;
    // Mono, stereo and disabled buses pass in these pairs; a bus with more than two channels is
    // refused on either side, even when the other is stereo.
    const struct { Set in, out; bool supported; } cases[] = {
        { Set::stereo(), Set::stereo(), true }, { Set::disabled(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },     { Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::create5point1(), false }, { Set::quadraphonic(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (fixture.processor->checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorLifecycle, MidiExportSettingsReachTheRiffAndTabExports)
{
    // The strings are what goes into the settings file; the flags are what the exporters must make
    // of them.
    struct Case
    {
        const char *mode, *humanise, *stringKeys;
        bool byChannel, humanised, keys;
    };
    // The two cases are opposites in all three flags, so a flag stuck at its default fails one of
    // them.
    for (const auto& c : { Case { "channel", "false", "false", true, false, false },
                           Case { "keyswitch", "true", "true", false, true, true } })
    {
        SCOPED_TRACE (c.mode);
        {
            // The inner scope destroys this processor before the settings are edited, leaving the
            // one built below as the first to read the new values.
            ProcessorFixture installed;   // the settings file exists
        }
        KVProperty::setKey ("info", "KGRT", "midiExportMode", c.mode);
        KVProperty::setKey ("info", "KGRT", "riffDoesExportHum", c.humanise);
        KVProperty::setKey ("info", "KGRT", "riffDoesExportStrF", c.stringKeys);
        KVProperty::setKey ("info", "KGRT", "midiGuitarChannel1", "9");

        ProcessorFixture fixture;
        auto& module = fixture.processor->getCtrlModule();
        const auto& riffer = module.getRiffer();
        EXPECT_EQ (riffer.channelExportMode, c.byChannel);
        EXPECT_EQ (riffer.exportHumanise, c.humanised);
        EXPECT_EQ (riffer.exportStringKeySwitches, c.keys);

        KVTabPlayer& tab = module.getTabPlayer();
        const KVFileExporter& exporter = tab;   // the tab player exports as the other players do
        (void) exporter;
        EXPECT_EQ (tab.exportSettings.channelMode, c.byChannel);
        EXPECT_EQ (tab.exportSettings.humanise, c.humanised);
        EXPECT_EQ (tab.exportSettings.stringKeySwitches, c.keys);
        // Both numbers shift by one: the settings count strings and channels from 1, the array
        // index and the stored channel from 0.
        EXPECT_EQ (tab.exportSettings.stringChannels[0], 8);   // string 1 on MIDI channel 9
    }
}
