#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVSimpleStateButton.h"

#include <memory>
#include <vector>

/** A row of picture toggles with one current option, shown as a pop-up
    selector: a click on an option makes it current (with a change message
    when it changed) and hides the selector. */
class KVImageIndexButton : public juce::Button, private juce::Button::Listener, public KVBoundControl
{
public:
    KVImageIndexButton (juce::ChangeListener* listener, const std::vector<juce::Image>& options,
                        KVParameterList* list = nullptr, int id = -1);

    void update() override;
    float getBoundValue() const override { return (float) currentIndex; }

    void resized() override;
    void paintButton (juce::Graphics&, bool, bool) override {}

    std::vector<std::unique_ptr<KVSimpleStateButton>> optionButtons;
    std::vector<juce::Image> optionImages;
    int optionCount = 0;
    int currentIndex = 0;

private:
    void buttonClicked (juce::Button*) override;
};
