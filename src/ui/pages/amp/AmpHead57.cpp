/*
 * Places the widgets of one front from its constructor; AmpHead handles them from then on.
 */
#include "ui/pages/amp/AmpHead57.h"

#include "ui/foundation/KVPictures.h"

AmpHead57::AmpHead57 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHead ("57 Delight", KVPictures::get ("ampFace0"), api, list, label)
{
    addToggle ("ampToggle29", 210, { 338, 329, 36, 28 });
    addPower ("ampToggle29", { 385, 329, 36, 28 }, "ampLamp43", { 428, 322, 43, 42 });
    const int xs[] = { 478, 557, 636 };
    // Parameters 207, 208 and 209 run from left to right.
    for (int i = 0; i < 3; ++i)
        addKnob ("ampKnob77", 207 + i, 0.1, { xs[i], 307, 77, 77 });
}
