/*
 * Fills one amplifier front from its constructor through the AmpHead helpers, which create, bind
 * and place each widget.
 */
#include "ui/pages/amp/AmpHeadJC120.h"

#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVPictures.h"

AmpHeadJC120::AmpHeadJC120 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHead ("Jazz 120", KVPictures::get ("ampFace2"), api, list, label)
{
    addToggle ("ampToggleJC", 220, { 241, 149, 29, 44 });
    addPower ("ampToggle26", { 957, 161, 26, 28 }, "ampLamp22", { 904, 163, 22, 22 });
    const int xs[] = { 271, 330, 389, 448, 507, 566, 638, 697 };
    // Parameters 221 to 228 run left to right; the wider step from 566 to 638 sets the last two
    // apart.
    for (int i = 0; i < 8; ++i)
        addKnob ("ampKnob53", 221 + i, 0.1, { xs[i], 146, 53, 53 });
    // The chorus is on or off: two positions, shown without decimals.
    addKnob ("ampKnob53", 229, 1.0, { 756, 146, 53, 53 }).setName ("JC120 Chorus Knob");
}
