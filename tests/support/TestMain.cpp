// The main of every test executable: JUCE is initialised on this thread (it
// becomes the message thread), and the product's folders are redirected to a
// fresh temporary root so that no test touches the real home folder.

#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    TestFolders::redirectToTemporaryRoot();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestFolders::removeTemporaryRoot();
    return result;
}
