/*
 * Shows a page's translated name centred on its picture, or on a plain fill at a default size when
 * the picture is missing.
 */
#include "ui/pages/editor/KVEmptyPage.h"

KVEmptyPage::KVEmptyPage (const juce::String& name, const juce::Image& image) : background (image)
{
    setName (name);
    // Promises JUCE that paint covers the whole area.
    setOpaque (true);
    setSize (image.isValid() ? image.getWidth() : 1250, image.isValid() ? image.getHeight() : 290);
}

void KVEmptyPage::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (juce::Colour (0xff1e2125));
    g.setColour (juce::Colour (0xff5a5e64));
    g.setFont (20.0f);
    g.drawText (TRANS (getName()), getLocalBounds(), juce::Justification::centred, false);
}
