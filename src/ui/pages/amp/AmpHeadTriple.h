#pragma once

#include "ui/foundation/KVRadioButton.h"
#include "ui/pages/amp/AmpHead.h"

/** The "Metal Treble" front and, with its own parameter numbers, the
    "Metal Double" one: three channels side by side (channel 3 on the left),
    each with a selector and lamp, a mode switch and six knobs in two rows. */
class AmpHeadTriple : public AmpHead
{
public:
    static constexpr int tripleFirstParam = 237;   // "AMP-Triple-ChannelIndex"

    AmpHeadTriple (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
    ~AmpHeadTriple() override;

    void buttonClicked (juce::Button*) override;

    /** The channel selectors, for channel values 0, 1, 2. */
    std::vector<KVRadioButton*> channelSelectors;

protected:
    /** first: the channel-index parameter; the knobs and mode switches follow it. */
    AmpHeadTriple (const juce::String& name, const juce::String& face, int first, KVPluginExtAPI* api,
                   KVParameterList* list, KVSliderAndKnobLabel* valueLabel);

private:
    KVRadioButtonManager channelGroup;
};
