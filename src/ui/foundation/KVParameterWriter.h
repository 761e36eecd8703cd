#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVParameterList;
class KVPluginExtAPI;

/** The owner side of the binding for pages that only need to write what the
    user did: a click, a value change or a list choice on a bound widget goes
    to setParameterFromGUI with the widget as source; a drag is framed by the
    list's begin and end of a change gesture (the host records one undo step). */
class KVParameterWriter : public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public juce::ComboBox::Listener
{
public:
    KVParameterWriter (KVPluginExtAPI& api, KVParameterList& list);

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void write (juce::Component* widget);

    KVPluginExtAPI& api;
    KVParameterList& list;
};
