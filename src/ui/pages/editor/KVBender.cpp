#include "ui/pages/editor/KVBender.h"

void KVBender::mouseUp (const juce::MouseEvent& e)
{
    KVKnob::mouseUp (e);   // ends the drag and its change gesture first
    setValue ((getMinimum() + getMaximum()) / 2.0, juce::sendNotificationSync);
}
