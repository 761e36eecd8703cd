#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A lower page of the editor whose controls are not built yet: its
    background at the page's size, so that switching to it shows where it
    will be. The page classes that come later take its place. */
class KVEmptyPage : public juce::Component
{
public:
    KVEmptyPage (const juce::String& name, const juce::Image& background);

    void paint (juce::Graphics&) override;

private:
    juce::Image background;
};
