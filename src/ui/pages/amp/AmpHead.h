#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KVIndexButton;
class KVKnob;
class KVParameterList;
class KVPluginExtAPI;
class KVSliderAndKnobLabel;
class KVStateButton;
class KVStateIndicator;

/** One amplifier front of the amp page: its picture with the model's knobs
    and switches placed on it, each bound to one parameter of the amplifier
    rack. Knob and switch changes go to the plug-in as the user makes them. */
class AmpHead : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::Label::Listener,
                public juce::ChangeListener
{
public:
    static constexpr int powerParam = 205;   // "AMP-Enabled"

    AmpHead (const juce::String& name, const juce::Image& face, KVPluginExtAPI* api, KVParameterList* list,
             KVSliderAndKnobLabel* valueLabel);
    ~AmpHead() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The parameter id of every control on the face, in creation order. */
    std::vector<int> boundParameters() const;

    std::vector<std::unique_ptr<KVKnob>> knobs;
    std::vector<std::unique_ptr<KVStateButton>> stateButtons;
    std::vector<std::unique_ptr<KVStateIndicator>> channelLamps;
    std::vector<std::unique_ptr<KVIndexButton>> indexButtons;
    std::unique_ptr<KVStateButton> powerButton;
    std::unique_ptr<KVStateIndicator> powerLamp;

protected:
    KVKnob& addKnob (const juce::String& strip, int id, double interval, juce::Rectangle<int> bounds);
    KVStateButton& addToggle (const juce::String& strip, int id, juce::Rectangle<int> bounds);
    /** The power switch; with a lamp picture, also the lamp that follows it. */
    void addPower (const juce::String& strip, juce::Rectangle<int> bounds, const juce::String& lampStrip = {},
                   juce::Rectangle<int> lampBounds = {});
    KVStateIndicator& addChannelLamp (const juce::String& strip, juce::Rectangle<int> bounds);
    KVIndexButton& addModeSwitch (const juce::String& strip, int id, juce::Rectangle<int> bounds);
    /** Adds a widget as a visible child that resized() puts at bounds. */
    void place (juce::Component& widget, juce::Rectangle<int> bounds);
    void send (juce::Component* widget, float value);

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    KVSliderAndKnobLabel* valueLabel;

private:
    juce::Image faceImage;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> places;
    juce::Slider* dragged = nullptr;   // the knob being dragged, whose changes a drag gesture already frames
};
