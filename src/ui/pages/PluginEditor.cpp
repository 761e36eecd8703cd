#include "ui/pages/PluginEditor.h"
#include "plugin/PluginProcessor.h"

Kgrt3AudioProcessorEditor::Kgrt3AudioProcessorEditor (Kgrt3AudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (editorWidth, editorHeight);
    processor.addChangeListener (this);
}

Kgrt3AudioProcessorEditor::~Kgrt3AudioProcessorEditor()
{
    processor.removeChangeListener (this);
}

void Kgrt3AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d21));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("Korvane Guitar RT", getLocalBounds().removeFromTop (80), juce::Justification::centred);

    const auto status = processor.getLoadingStatus();
    if (status.isNotEmpty() && status != "Success")
    {
        g.setColour (juce::Colour (0xffe05050));
        g.setFont (18.0f);
        g.drawText (TRANS ("LoadSamplesFailed"), getLocalBounds(), juce::Justification::centred);
    }
}

void Kgrt3AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setEnabled (true);
    repaint();
}
