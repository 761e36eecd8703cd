/*
 * Draws the frame picture over the whole component and seats the effects page one pixel inside it,
 * giving the page its own borderless copy of the picture.
 */
#include "ui/pages/fx/FXPanelWrapped.h"

namespace
{
// Cuts one pixel off each edge: a 1250 by 290 frame gives 1248 by 288. The copy is needed because
// a clipped image still shares its parent's pixels.
juce::Image inside (const juce::Image& frame)
{
    if (! frame.isValid() || frame.getWidth() < 3 || frame.getHeight() < 3)
        return juce::Image (juce::Image::ARGB, 1248, 288, true);
    return frame.getClippedImage ({ 1, 1, frame.getWidth() - 2, frame.getHeight() - 2 }).createCopy();
}
} // namespace

// The first initialiser empties frame, so the later ones read frameImage, which must stay declared
// first.
FXPanelWrapped::FXPanelWrapped (juce::Image frame, KVPluginExtAPI* api, KVParameterList* list, KVFxModuleV1* rack)
    : frameImage (std::move (frame)),
      innerWidth (frameImage.isValid() ? frameImage.getWidth() - 2 : 1248),
      innerHeight (frameImage.isValid() ? frameImage.getHeight() - 2 : 288),
      fxPanel (api, list, rack, inside (frameImage))
{
    setOpaque (true);
    addAndMakeVisible (fxPanel);
    setSize (innerWidth + 2, innerHeight + 2);
}

void FXPanelWrapped::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1f22));
    if (frameImage.isValid())
        g.drawImage (frameImage, getLocalBounds().toFloat());
}

void FXPanelWrapped::resized()
{
    fxPanel.setBounds (1, 1, innerWidth, innerHeight);
}
