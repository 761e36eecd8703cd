/*
 * Builds the sample settings page, where button clicks become parameter changes or a restart of
 * the take cycles. The restart runs through a replaceable callback and works without the extension
 * API, while the other clicks need it. The envelope editor is given the API and the list directly,
 * so its edits do not pass through buttonClicked.
 */
#include "ui/pages/settings/SamplePage.h"

#include "engine/KVInstrument.h"
#include "engine/KVSamplePool.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

SamplePage::SamplePage (juce::Component* parent, KVPluginExtAPI* extApi, KVParameterList* list)
    : DraggableComponent (parent), api (extApi), paramList (list)
{
    // Captures the list rather than the page, so the list must stay alive as long as this callback
    // can run. A missing instrument or pool just skips its half of the reset.
    resetCycles = [list]
    {
        // The instance's own takes in turn start again; the pool's shared
        // positions as well, for anything that still reads them.
        if (list != nullptr && list->instrument != nullptr)
            list->instrument->audioModule.requestCycleReset();
        if (auto* pool = KVSamplePool::getInstance())
            pool->resetCycle();
    };
    cyclePlusButton = std::make_unique<FXStateButton> (this, KVPictures::get ("checkBox15"), list, 318);
    cyclePlusButton->setTooltip (TRANS ("CycleX3C"));
    cycleResetButton = std::make_unique<FXClickTextButton> (this, KVPictures::get ("alertButtonStrip"), TRANS ("CycleReset"));
    cycleResetButton->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    cycleResetButton->useCustomTextColour = true;
    cycleResetButton->customTextColour = KVLookAndFeelWhite::textColour_;

    // The group is made before the buttons because each takes a reference to it. It is also
    // declared before them in the class, so it is destroyed after them.
    cycleModeGroup = std::make_unique<KVRadioButtonManager>();
    const char* tips[] = { "SeparateCycleC", "RoundRobinC", "RandomC" };
    for (int i = 0; i < 3; ++i)
    {
        auto& b = cycleModeButtons[(size_t) i];
        b = std::make_unique<KVRadioButton> (this, KVPictures::get ("radio15"), list, 317, *cycleModeGroup, i);
        b->setTooltip (TRANS (tips[i]));
    }
    envelopeEditor = std::make_unique<KVADSRCurve> (api, list, 321);

    addAndMakeVisible (*cyclePlusButton);
    addAndMakeVisible (*cycleResetButton);
    for (auto& b : cycleModeButtons)
        addAndMakeVisible (*b);
    addAndMakeVisible (*envelopeEditor);
}

SamplePage::~SamplePage()
{
    // The button drops the shared look-and-feel before it is destroyed with the other members.
    cycleResetButton->setLookAndFeel (nullptr);
}

void SamplePage::paint (juce::Graphics& g)
{
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 16.5f, 543.0f, 101.0f });
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 136.5f, 543.0f, 199.0f });
    const struct { const char* key; int x, y, w; } labels[] = {
        { "SampleCycle", 33, 21, 100 },  { "SeparateCycle", 77, 52, 100 }, { "RoundRobinCycle", 177, 52, 100 },
        { "RandomCycle", 277, 52, 100 }, { "CycleX3", 57, 82, 100 },       { "GlobalEnvelope", 33, 142, 200 }
    };
    for (const auto& l : labels)
        KVSettingsPanelV1::drawLabel (g, l.key, { l.x, l.y, l.w, 30 }, juce::Justification::centredLeft);
}

void SamplePage::resized()
{
    cyclePlusButton->setBounds (32, 89, 15, 15);
    cycleResetButton->setBounds (356, 56, 90, 20);
    // The buttons sit 100 pixels apart, at x 56, 156 and 256, each 21 pixels left of its label in
    // paint at 77, 177 and 277.
    for (int i = 0; i < 3; ++i)
        cycleModeButtons[(size_t) i]->setBounds (56 + 100 * i, 59, 15, 15);
    envelopeEditor->setBounds (27, 174, 515, 157);
}

void SamplePage::buttonClicked (juce::Button* button)
{
    // Handled before the api check, so the reset also works on a page without one.
    if (button == cycleResetButton.get())
    {
        if (resetCycles)
            resetCycles();
        return;
    }
    if (api == nullptr)
        return;
    if (button == cyclePlusButton.get())
    {
        // This switch is sent as 1 for on and -1 for off, not as 1 and 0.
        api->setParameterFromGUI (318, button->getToggleState() ? 1.0f : -1.0f, nullptr);
        return;
    }
    // The three modes share parameter 317; the clicked button supplies the value it stands for. A
    // button that matches none changes nothing.
    for (int i = 0; i < 3; ++i)
        if (button == cycleModeButtons[(size_t) i].get())
            api->setParameterFromGUI (317, cycleModeButtons[(size_t) i]->getBoundValue(), nullptr);
}
