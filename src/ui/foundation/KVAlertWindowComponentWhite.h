#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Never shown: it only carries the white skin. Given as the associated
    component of JUCE's message boxes, it makes them our white alert box. */
class KVAlertWindowComponentWhite : public juce::Component
{
public:
    static KVAlertWindowComponentWhite& getDefault();

private:
    KVAlertWindowComponentWhite();
};
