// An instance reads the attack-offset file of every database it loads: the
// selected one's and the common database's.

#include "engine/KVSamplePool.h"
#include "presets/KVFirstStart.h"
#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

TEST (AttackOffsetFile, TheCommonDatabasesOffsetsAreReadWhenAnInstanceLoads)
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;
    // The generated common database's slap is the one take whose group name
    // an offset line can spell (group names with "-" cannot be written).
    const juce::File folder (KVFirstStart::getDefaultInstrumentFolder());
    const auto file = folder.getChildFile ("attack-KGRTCm.dat");
    ASSERT_TRUE (file.replaceWithText ("Slap-0-1-1|2000\n"));

    {
        ProcessorFixture fixture;
        auto* slap = KVSamplePool::getInstance()->getSample ("KGRTCm", "Slap", 0, 0, 0);
        ASSERT_NE (slap, nullptr) << "the instance loads the common database";
        EXPECT_EQ (slap->info.attackOffset, 2000);
        slap->info.attackOffset = 0;   // the pool outlives the instance in this process
    }
    file.deleteFile();
}
