/*
 * Fills one amplifier front from its constructor; without a lamp picture addPower() creates the
 * switch alone.
 */
#include "ui/pages/amp/AmpHeadJCM800.h"

#include "ui/foundation/KVPictures.h"

AmpHeadJCM800::AmpHeadJCM800 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHead ("Lead 800", KVPictures::get ("ampFace3"), api, list, label)
{
    addPower ("ampToggle46", { 144, 311, 46, 52 });
    addToggle ("ampToggle46", 236, { 200, 311, 46, 52 });
    // The last knob is parameter 235 at x = 444 + 350 = 794.
    for (int i = 0; i < 6; ++i)   // presence, bass, mid, treble, master, preamp
        addKnob ("ampKnob49", 230 + i, 0.1, { 444 + 70 * i, 318, 49, 49 });
}
