#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip window, switched off by disabling it: disabled, it
    finds no tip under the pointer, so none appears and one showing goes at
    its next look. (A delay too long to wait out would not do: the window adds
    it to a 32-bit millisecond counter, which wraps after some 25 days up.) */
class KVTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    juce::String getTipFor (juce::Component&) override;
};
