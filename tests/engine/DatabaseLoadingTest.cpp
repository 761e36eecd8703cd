/*
 * Checks what loading a database through a whole processor leaves behind: the status text, the
 * pool's use counts, the voices and the suspension state. Each test calls generatedLibrary before
 * it builds a ProcessorFixture, whose first load has finished by the time the status is read.
 * Later loads start with changeDB and run on a loading thread, so waitForLoadingThread must come
 * before the checks. The sample pool and the settings are shared between tests, so a changed
 * setting is put back.
 */
#include "EngineTestSupport.h"

#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
const juce::String app = "KGRT";

void setSetting (const char* section, const char* key, const juce::String& value)
{
    KVProperty::setKey (section, app, key, value);
}

// The pool is a singleton, so the count covers every live instance; the exact numbers expected
// below need a single fixture at a time.
int useCount (const std::string& name) { return KVSamplePool::getInstance()->getUseCount (name); }

// Holds HasCmInst at a value for one scope. The destructor writes "1", not the value found before,
// so it suits tests that begin with "1".
struct CommonDatabaseSetting
{
    explicit CommonDatabaseSetting (const char* value) { setSetting ("info", "HasCmInst", value); }
    ~CommonDatabaseSetting() { setSetting ("info", "HasCmInst", "1"); }
};
} // namespace

TEST (DatabaseLoading, LoadsSwitchesAndReleasesDatabases)
{
    generatedLibrary();
    {
        // This inner scope destroys the processor before the last counts are read, which is how
        // its release of both databases becomes visible.
        ProcessorFixture fixture;
        auto& processor = *fixture.processor;
        auto& instrument = processor.getInstrument();
        EXPECT_EQ (processor.getLoadingStatus(), "Success");
        EXPECT_EQ (instrument.dbName, "KGRTFg");
        EXPECT_EQ (useCount ("KGRTFg"), 1);
        EXPECT_EQ (useCount ("KGRTCm"), 1);
        EXPECT_EQ (instrument.audioModule.getVoiceCount(), (int) processor.getParameterList().getParameter (414))
            << "voices rebuilt after the load, as many as \"Max Voices\" allows";
        EXPECT_FALSE (KVDSHelper::isSuspended()) << "the load resumed the disk thread";
        EXPECT_FALSE (processor.isSuspended());

        // A note sounds, then the database changes under it.
        fixture.prepare (44100);
        // Both databases must be able to play group 81, note 60, since the same message is used
        // again after the switch.
        auto msg = noteMessage (KVCtrlMsg::NoteOn, 81, 60);
        instrument.audioModule.configVoices (msg);
        fixture.process (512);
        ASSERT_EQ (instrument.activeVoiceCount, 1);

        processor.changeDB ("KGRTPk", true);
        processor.waitForLoadingThread();
        EXPECT_EQ (processor.getLoadingStatus(), "Success");
        EXPECT_EQ (instrument.dbName, "KGRTPk");
        EXPECT_EQ (useCount ("KGRTFg"), 0) << "the old database was removed";
        EXPECT_EQ (useCount ("KGRTPk"), 1);
        EXPECT_EQ (useCount ("KGRTCm"), 1) << "counted once however often it reloads";
        // The sounding note came from KGRTFg, so its voice must not outlive that database.
        EXPECT_TRUE (instrument.audioModule.getActiveVoices().empty());

        fixture.process (512);
        instrument.audioModule.configVoices (msg);
        fixture.process (512);
        EXPECT_EQ (instrument.activeVoiceCount, 1) << "notes sound from the new database";

        // The same database again: nothing reloads.
        processor.changeDB ("KGRTPk", true);
        processor.waitForLoadingThread();
        EXPECT_EQ (useCount ("KGRTPk"), 1);
        // A use count of 1 would also follow a removal and a fresh load. The voice still sounding
        // rules that out, because a real switch empties the active voices.
        EXPECT_EQ (instrument.activeVoiceCount, 1);
    }
    EXPECT_EQ (useCount ("KGRTPk"), 0) << "the instance's databases go with it";
    EXPECT_EQ (useCount ("KGRTCm"), 0);
    EXPECT_EQ (KVDSHelper::getNumInstruments(), 0u);
}

TEST (DatabaseLoading, FailuresShowTheirCodes)
{
    generatedLibrary();
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    ASSERT_EQ (processor.getLoadingStatus(), "Success");

    // The common database is already held: its code is 0, the missing one 7.
    processor.changeDB ("NoSuchDB", true);
    processor.waitForLoadingThread();
    // Each code ends with "; ", the common database's first; when nothing fails the text is
    // "Success" instead of zeros.
    EXPECT_EQ (processor.getLoadingStatus(), "0; 7; ");
    EXPECT_FALSE (processor.isSuspended()) << "a failed load still resumes";
    EXPECT_FALSE (KVDSHelper::isSuspended());

    {
        // The load reads settings on its own thread, so the wait stays inside this scope.
        const CommonDatabaseSetting noCommon ("0");
        processor.changeDB ("AlsoMissing", true);
        processor.waitForLoadingThread();
        EXPECT_EQ (processor.getLoadingStatus(), "7; ");
    }

    // A retry of the database that failed loads it, now that it exists.
    processor.changeDB ("KGRTFg", true);
    processor.waitForLoadingThread();
    EXPECT_EQ (processor.getLoadingStatus(), "Success");
}

TEST (DatabaseLoading, AnUnreadableFolderSettingIsReported)
{
    generatedLibrary();
    const auto instDir = KVProperty::readKey ("inst", app, "InstDir").toString();
    setSetting ("inst", "InstDir", TestFolders::getRoot().getChildFile ("NotFound").getFullPathName());
    {
        ProcessorFixture fixture;
        // EXPECT, unlike ASSERT, lets a failed check go on to the line that restores the folder.
        EXPECT_EQ (fixture.processor->getLoadingStatus(), "InstDir Read Error; 7; 14; ");
    }
    setSetting ("inst", "InstDir", instDir);
}

TEST (DatabaseLoading, TuningPathFollowsTheDatabase)
{
    generatedLibrary();
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    auto& list = processor.getParameterList();
    const auto tunePath = LocalAppInfo::getInstance().getTunePath();
    juce::File (tunePath).createDirectory();

    // A tuning file of the other database is replaced by the default of the new one.
    const juce::File other (tunePath + "/Tune_Mine.KGRTFg");
    other.replaceWithText ("<x/>");
    list.tuningFilePath = other.getFullPathName();
    processor.changeDB ("KGRTPk", true);
    processor.waitForLoadingThread();
    EXPECT_EQ (list.tuningFilePath, tunePath + "/Tune_Default.KGRTPk");

    // One of its own stays.
    const juce::File own (tunePath + "/Tune_Mine.KGRTFg");
    list.tuningFilePath = own.getFullPathName();
    // The processor holds KGRTPk here, so this is a real switch, and the path is kept because its
    // extension matches the new database.
    processor.changeDB ("KGRTFg", true);
    processor.waitForLoadingThread();
    EXPECT_EQ (list.tuningFilePath, own.getFullPathName());
}

TEST (DatabaseLoading, LoadsOneAfterAnother)
{
    generatedLibrary();
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.changeDB ("KGRTPk", true);
    processor.changeDB ("KGRTFg", true);   // waits for the first load
    processor.waitForLoadingThread();
    EXPECT_EQ (processor.getLoadingStatus(), "Success");
    EXPECT_EQ (processor.getInstrument().dbName, "KGRTFg");
    // The database loaded in between must be released again, leaving only the last request's.
    EXPECT_EQ (useCount ("KGRTPk"), 0);
    EXPECT_EQ (useCount ("KGRTFg"), 1);
}
