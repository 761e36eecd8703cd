#pragma once

#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVADSRCurve.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <array>
#include <functional>
#include <memory>

class KVParameterList;
class KVPluginExtAPI;

/** The settings window's sample page: how the takes of a note are cycled,
    the extra takes, a restart of every cycle and the global sample envelope. */
class SamplePage : public DraggableComponent, public juce::Button::Listener
{
public:
    SamplePage (juce::Component* parent, KVPluginExtAPI* api, KVParameterList* list);
    ~SamplePage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** What the reset button restarts (the sample pool's cycles; tests replace it). */
    std::function<void()> resetCycles;

    FXStateButton& getCyclePlusButton() { return *cyclePlusButton; }
    juce::Button& getCycleResetButton() { return *cycleResetButton; }
    KVRadioButton& getCycleModeButton (int i) { return *cycleModeButtons[(size_t) i]; }
    KVADSRCurve& getEnvelope() { return *envelopeEditor; }

private:
    KVPluginExtAPI* api;
    KVParameterList* paramList;
    std::unique_ptr<FXStateButton> cyclePlusButton;
    std::unique_ptr<FXClickTextButton> cycleResetButton;
    std::unique_ptr<KVADSRCurve> envelopeEditor;
    std::unique_ptr<KVRadioButtonManager> cycleModeGroup;
    std::array<std::unique_ptr<KVRadioButton>, 3> cycleModeButtons;
};
