#pragma once

#include "ui/foundation/KVClickButton.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/pages/amp/AmpHead.h"

class KVAmpCabPanel;

/** The head area of the amp page: one amplifier front at a time, chosen with
    the selectors above it or the arrows at its sides. A choice slides the new
    front in, selects the model and plays it through the model's own cabinet. */
class KVAmpHeadPanel : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    static constexpr int headParam = 206;   // "AMP-Type-Index"
    static constexpr int numHeads = 6;

    KVAmpHeadPanel (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel,
                    KVAmpCabPanel* cabPanel);
    ~KVAmpHeadPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int getCurrentHead() const { return currentHead; }
    AmpHead& head (int index) { return *heads[(size_t) index]; }

    std::vector<std::unique_ptr<AmpHead>> heads;
    std::unique_ptr<KVClickButton> prevButton, nextButton;
    std::vector<std::unique_ptr<KVRadioButton>> selectButtons;

private:
    /** Shows head index, sliding forward (1), backward (-1) or not at all (0). */
    void showHead (int index, int direction);
    bool animationOff() const;

    KVRadioButtonManager selectGroup;
    int currentHead = 0;
    KVParameterList* paramList;
    KVAmpCabPanel* cabPanel;
};
