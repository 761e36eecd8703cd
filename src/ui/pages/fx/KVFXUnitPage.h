#pragma once

#include "ui/foundation/FXRadioButton.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVParameterWriter.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/pages/settings/PresetComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <memory>

class KVParameterList;
class KVPluginExtAPI;

/** What the four effect pages share: their own background, the row of four
    unit tabs (a click asks the host for another page by an action message),
    the rack switch (60) and the unit's own on/off switch. Bound widgets write
    their parameter through the page; a change from elsewhere reaches
    parameterChanged after the widget refreshed. */
class KVFXUnitPage : public juce::Component,
                     public juce::ActionBroadcaster,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener,
                     public juce::ChangeListener
{
public:
    enum Unit { compressorUnit = 0, eqUnit = 1, echoUnit = 2, reverbUnit = 3 };
    static constexpr int rackSwitchId = 60;

    KVFXUnitPage (KVPluginExtAPI* api, KVParameterList* list, juce::Image background, int unit, int onOffId);

    /** The message a page's tab sends for a unit ("EnableComp", "EnableEq", ...). */
    static juce::String messageFor (int unit);
    /** The unit a message names, ignoring case; -1 for any other text. */
    static int unitForMessage (const juce::String& message);

    const int unit;
    juce::Button& getTab (int tabUnit) { return *tabs[(size_t) tabUnit]; }
    FXStateButton& getBypassButton() { return bypassButton; }
    FXStateButton& getOnOffButton() { return onOffButton; }
    /** The unit's preset bar; null when the list is not the product's. */
    PresetComponent* getPresetBar() { return presetBar.get(); }
    /** The preset kind of a unit's presets (compressor 1, echo 2, EQ 3, reverb 4). */
    static PresetType presetKindFor (int unit);
    /** On when the unit and the rack are both switched on. */
    bool isUnitRunning() const;

    void paint (juce::Graphics&) override;
    /** Off while the effects page's GL lays this page's background. */
    void setBackgroundPainted (bool painted);
    const juce::Image& getBackground() const { return background; }

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

protected:
    /** After a widget's own write (user) or refresh (elsewhere): what else follows on the page. */
    virtual void widgetChanged (juce::Component&) {}
    /** The rack or the unit switched: a page with meters starts or stops them. */
    virtual void runningChanged() {}

    /** Adds and shows a widget at its bounds. */
    template <typename Widget>
    Widget& place (Widget& widget, juce::Rectangle<int> bounds)
    {
        widget.setBounds (bounds);
        addAndMakeVisible (widget);
        return widget;
    }

    /** Each widget's tooltip is the translation of its key. */
    static void giveTooltips (std::initializer_list<std::pair<juce::SettableTooltipClient*, const char*>> tips);

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;

private:
    void showTabs();
    void addPresetBar();

    juce::Image background;
    bool backgroundPainted = true;
    std::unique_ptr<KVParameterWriter> writer;
    std::array<std::unique_ptr<FXRadioButton>, 4> tabs;
    FXStateButton bypassButton, onOffButton;
    std::unique_ptr<PresetComponent> presetBar;
};
