// kgrt-host shows the plug-in's editor as a host does. Needs an X display with
// a window manager (scripts/test.sh starts one); skipped without.

#include "HostRunner.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}
} // namespace

TEST (HostEditor, ASnapshotShowsTheEditorAndAMissingPageIsAnError)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    const auto out = juce::File::createTempFile (".png");
    const auto made = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName() });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1250);
    EXPECT_EQ (image.getHeight(), 580);
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.add (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 4) << "the editor drew something";
    out.deleteFile();

    const auto refused = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName(),
                                            "--page", "no such page" });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("no page named")) << refused.output;
    EXPECT_FALSE (out.existsAsFile());

    const auto badSize = HostRunner::run ({ "snapshot", HostRunner::bundle(), "--out", out.getFullPathName(),
                                            "--size", "wide" });
    EXPECT_EQ (badSize.exitCode, 2);
}
