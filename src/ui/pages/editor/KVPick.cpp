/*
 * Moves one picture between six fixed string boxes, either gliding or at once, and never takes the
 * mouse.
 */
#include "ui/pages/editor/KVPick.h"

#include "ui/foundation/KVPictures.h"

KVPick::KVPick() : pickImage (std::make_unique<juce::ImageComponent>())
{
    pickImage->setImage (KVPictures::get ("pick"));
    pickImage->setEnabled (false);
    pickImage->setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*pickImage);
}

KVPick::~KVPick()
{
    animator.cancelAllAnimations (false);
}

juce::Rectangle<int> KVPick::boxFor (int p)
{
    // The engine reports strings 0..5; anything else stays on the nearest string.
    p = juce::jlimit (0, 5, p);
    return { pickX_[p], pickY_[p], 47, 54 };
}

void KVPick::stroke (bool down, int glideMs)
{
    const int from = down ? 0 : 5, to = down ? 5 : 0;
    // A glide still running is dropped where it is, so that it cannot pull the picture away from
    // its new start.
    animator.cancelAnimation (pickImage.get(), false);
    pickImage->setBounds (boxFor (from));
    animator.animateComponent (pickImage.get(), boxFor (to), 1.0f, glideMs, false, 1.0, 1.0);
    // Holds the end of the stroke from the outset, not the place reached so far; resized() lays
    // the picture out from it.
    position = to;
}

void KVPick::moveTo (int string)
{
    animator.cancelAnimation (pickImage.get(), false);
    position = juce::jlimit (0, 5, string);
    pickImage->setBounds (boxFor (position));
}

void KVPick::resized()
{
    pickImage->setBounds (boxFor (position));
}
