// The main of every test executable: JUCE is initialised on this thread (it
// becomes the message thread), and the product's folders are redirected to a
// fresh temporary root so that no test touches the real home folder.

#include "support/TestFolders.h"
#include "XErrorGuard.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace
{
#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define KGRT_LEAK_CHECKED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define KGRT_LEAK_CHECKED 1
#endif

/** Under the leak checker: Mesa's software GL driver, which the OpenGL tests
    load, is unloaded when the last context closes while two small blocks it
    allocated stay alive, no longer reachable from its (unmapped) data, so the
    exit check reports them as leaks of an unknown library. Kept loaded as a
    host keeps its driver, the blocks stay reachable and nothing is reported. */
void keepSoftwareGLDriverLoaded()
{
   #if KGRT_LEAK_CHECKED
    dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
   #endif
}
} // namespace

int main (int argc, char** argv)
{
    TestFolders::redirectToTemporaryRoot();
    juce::ScopedJuceInitialiser_GUI juce;
    // An X error (typically about a window the window manager was still
    // handling when a test closed it) ends no test program, as it ends no host.
    XErrorGuard::ignoreErrors();
    keepSoftwareGLDriverLoaded();
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestFolders::removeTemporaryRoot();
    return result;
}
