#include "ui/pages/amp/AmpHeadTwin.h"

#include "ui/foundation/KVPictures.h"

AmpHeadTwin::AmpHeadTwin (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHead ("65 Twang", KVPictures::get ("ampFace1"), api, list, label)
{
    addToggle ("ampToggle15", 215, { 273, 101, 15, 37 });
    addToggle ("ampToggle15", 219, { 560, 101, 15, 37 });
    addPower ("ampToggle15", { 768, 101, 15, 37 }, "ampLamp37", { 921, 91, 37, 37 });
    // Volume, treble, mid and bass, then the pre-overdrive's drive and level and the master.
    const int ids[] = { 211, 212, 213, 214, 216, 217, 218 };
    const int xs[] = { 300, 356, 412, 468, 587, 643, 699 };
    for (int i = 0; i < 7; ++i)
        addKnob ("ampKnob57", ids[i], 0.1, { xs[i], 82, 57, 58 });
}
