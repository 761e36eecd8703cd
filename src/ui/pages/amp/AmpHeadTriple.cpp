/*
 * Builds a three-channel front whose parameter ids, apart from the power switch's, are counted
 * from first: first itself selects the channel, the next 18 are knobs and the last three mode
 * switches. The selectors share channelGroup. Their clicks are handled here, while those of other
 * buttons pass on to AmpHead::buttonClicked().
 */
#include "ui/pages/amp/AmpHeadTriple.h"

#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVStateIndicator.h"

AmpHeadTriple::AmpHeadTriple (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHeadTriple ("Metal Treble", "ampFace4", tripleFirstParam, api, list, label)
{
}

AmpHeadTriple::AmpHeadTriple (const juce::String& name, const juce::String& face, int first, KVPluginExtAPI* api,
                              KVParameterList* list, KVSliderAndKnobLabel* label)
    : AmpHead (name, KVPictures::get (face), api, list, label)
{
    addPower ("ampToggle37", { 105, 316, 37, 37 }, "ampLamp41", { 154, 314, 41, 41 });
    // Channel v stands in column 2 - v: channel 3 on the left, channel 1 on the right.
    for (int v = 0; v < 3; ++v)
    {
        // Gives 962, 753 and 544 for v = 0, 1 and 2.
        const int x = 544 + 209 * (2 - v);
        auto& lamp = addChannelLamp ("ampChannelLamp" + juce::String (v), { x + 4, 324, 15, 15 });
        auto selector = std::make_unique<KVRadioButton> (this, KVPictures::get ("ampChannelSelector"), paramList, first,
                                                         channelGroup, v);
        selector->lamp = &lamp;
        lamp.setOn (selector->getToggleState());
        place (*selector, { x, 301, 22, 20 });
        // stateButtons owns the selector; the plain pointer has to be taken before the move
        // empties the unique_ptr.
        channelSelectors.push_back (selector.get());
        stateButtons.push_back (std::move (selector));
    }
    addModeSwitch ("ampMode3", first + 19, { 544, 353, 22, 20 });
    addModeSwitch ("ampMode3", first + 20, { 753, 353, 22, 20 });
    addModeSwitch ("ampMode2", first + 21, { 962, 353, 22, 20 });
    const int xs[] = { 379, 435, 491, 588, 644, 700, 797, 853, 909 };
    // k % 9 picks the column and k < 9 the row: k = 10 is parameter first + 11 at x = 435, y =
    // 349.
    for (int k = 0; k < 18; ++k)
        addKnob ("ampKnob38", first + 1 + k, 0.1, { xs[k % 9], k < 9 ? 290 : 349, 38, 44 });
}

AmpHeadTriple::~AmpHeadTriple() = default;

void AmpHeadTriple::buttonClicked (juce::Button* b)
{
    // Selectors are KVStateButtons too, so they are caught first: the parameter takes the channel
    // number, not an on or off value.
    for (auto* selector : channelSelectors)
        if (b == selector)
        {
            if (pluginAPI != nullptr)
                pluginAPI->setParameterFromGUI (selector->paramId, (float) selector->index, selector);
            return;
        }
    AmpHead::buttonClicked (b);
}
