#include "KitGallery.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (KitGallery, DrawsEveryWidgetAndFollowsTheParameters)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KitGallery gallery (*fixture.processor, list);
    const auto before = gallery.render();
    ASSERT_EQ (before.getWidth(), KitGallery::galleryWidth);

    // Not blank: many colours, not one flat fill.
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < before.getHeight(); y += 3)
        for (int x = 0; x < before.getWidth(); x += 3)
            colours.add (before.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200);

    fixture.processor->setParameterFromGUI (2, 0.1f, nullptr);    // master volume: knob, read-out, meters
    fixture.processor->setParameterFromGUI (9, 1.0f, nullptr);    // doubling on: the lamp lights
    fixture.processor->setParameterFromGUI (32, 5.0f, nullptr);   // another quantize
    list.refreshFlaggedWidgets();
    const auto after = gallery.render();
    EXPECT_GT (differingPixels (before, after), 500);
}
