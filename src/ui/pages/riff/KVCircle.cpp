/*
 * Draws a background and, over it, one full-size frame for each segment whose entry in the owner's
 * array is not zero.
 */
#include "ui/pages/riff/KVCircle.h"

KVCircle::KVCircle (int count, const uint8_t* states, double angle)
    : segmentCount (juce::jmax (0, count)), segmentStates (states), segmentAngle (angle)
{
}

bool KVCircle::isLit (int segment) const
{
    // The range check comes before the read, so an index outside the array counts as dark.
    return segmentStates != nullptr && juce::isPositiveAndBelow (segment, segmentCount) && segmentStates[segment] != 0;
}

void KVCircle::mouseDown (const juce::MouseEvent&)
{
    // The circle only shows the owner's states; its owner keeps it disabled.
}

void KVCircle::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, w, h, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    if (! segmentImages.isValid() || segmentCount == 0)
        return;
    // A sheet 1200 high with 12 segments has frames of 100, and frame 3 starts at row 300. The
    // count of 0 was ruled out above, as it would divide by zero here.
    const int frameHeight = segmentImages.getHeight() / segmentCount;
    for (int k = 0; k < segmentCount; ++k)
        if (isLit (k))
            g.drawImage (segmentImages, 0, 0, w, h, 0, k * frameHeight, segmentImages.getWidth(), frameHeight);
}
