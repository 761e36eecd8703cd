/*
 * Shows two FXMeter bars over a backdrop, fed by setLevels() and laid out by resized() as thick as
 * the bar picture.
 */
#include "ui/pages/amp/AmpStereoMeter.h"

// The meters are built from the parameters, since bar and horizontal are declared after them and
// not yet set.
AmpStereoMeter::AmpStereoMeter (const juce::Image& back, const juce::Image& barPicture, bool h)
    : left (barPicture, h ? FXMeter::Direction::rightward : FXMeter::Direction::upward),
      right (barPicture, h ? FXMeter::Direction::rightward : FXMeter::Direction::upward), backdrop (back), bar (barPicture),
      horizontal (h)
{
    // JUCE does not paint what lies behind an opaque component, so this needs a backdrop.
    setOpaque (backdrop.isValid());
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (left);
    addAndMakeVisible (right);
}

void AmpStereoMeter::setLevels (float l, float r)
{
    left.setLevel (l);
    right.setLevel (r);
}

void AmpStereoMeter::paint (juce::Graphics& g)
{
    g.drawImageAt (backdrop, 0, 0);
}

void AmpStereoMeter::resized()
{
    if (horizontal)
    {
        left.setBounds (0, 0, getWidth(), bar.getHeight());
        right.setBounds (0, getHeight() - bar.getHeight(), getWidth(), bar.getHeight());
        return;
    }
    left.setBounds (0, 0, bar.getWidth(), getHeight());
    right.setBounds (getWidth() - bar.getWidth(), 0, bar.getWidth(), getHeight());
}
