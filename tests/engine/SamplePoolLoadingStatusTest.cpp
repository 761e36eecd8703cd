// The pool as an instance's loading thread sees it: the status texts of a
// load from the generated library, from a folder without databases, and
// without an instrument-folder setting.

#include "SamplePoolFixture.h"

#include "KVLibraryWriter.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace samplepool_test;

namespace
{
/** Builds an instance, lets its first load finish and returns the status text. */
juce::String statusOfANewInstance()
{
    auto processor = std::make_unique<Kgrt3AudioProcessor>();
    for (int i = 0; i < 6000 && processor->isThreadRunning(); ++i)
        juce::Thread::sleep (5);
    EXPECT_FALSE (processor->isThreadRunning());
    return processor->getLoadingStatus();
}

void setInstDir (const juce::String& folder)
{
    instrumentFolder();
    KVProperty::setKey ("inst", juce::String (LocalAppInfo::getInstance().getAppName()), "InstDir", folder);
}
} // namespace

TEST (SamplePoolLoadingStatus, SuccessMissingConfigurationAndMissingFolder)
{
    const auto library = TestFolders::getRoot().getChildFile ("status-library");
    juce::String error;
    ASSERT_TRUE (KVLibraryWriter::write (library, library.getChildFile ("Tune"), error)) << error;

    setInstDir (library.getFullPathName());
    EXPECT_EQ (statusOfANewInstance(), "Success");

    // The common database and the selected one are both missing: 7, then the sum.
    const auto empty = TestFolders::getRoot().getChildFile ("status-empty");
    empty.createDirectory();
    setInstDir (empty.getFullPathName());
    EXPECT_EQ (statusOfANewInstance(), "7; 14; ");

    // Without the setting the folder cannot be read at all.
    const auto settings = KVProperty::getSettingsFile ("inst", juce::String (LocalAppInfo::getInstance().getAppName()));
    const auto saved = settings.loadFileAsString();
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>SampleVersion</key><string>1</string></dict></plist>\n");
    EXPECT_EQ (statusOfANewInstance(), "InstDir Read Error; 7; 14; ");
    settings.replaceWithText (saved);

    for (const auto& name : KVLibraryWriter::getDatabaseNames())
        EXPECT_EQ (KVSamplePool::getInstance()->getUseCount (name), 0) << name << " still held after the instances went";
}
