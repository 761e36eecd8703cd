/*
 * Draws the window's title and follows the loading of the processor's sample database. showLoading
 * puts up an indicator and disables the editor; changeListenerCallback, run by the processor's
 * change message, undoes both and repaints, so that paint can show the failure text if the status
 * calls for it.
 */
#include "ui/pages/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <cstdlib>

Kgrt3AudioProcessorEditor::Kgrt3AudioProcessorEditor (Kgrt3AudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    loadingIndicator.setText (TRANS ("Loading..."), juce::dontSendNotification);
    loadingIndicator.setJustificationType (juce::Justification::centred);
    loadingIndicator.setColour (juce::Label::textColourId, juce::Colours::white);
    loadingIndicator.setColour (juce::Label::backgroundColourId, juce::Colour (0xc0000000));
    addChildComponent (loadingIndicator);

    setSize (editorWidth, editorHeight);

    // A development host (kgrt-host edit/snapshot) asks for a page through the
    // environment and reads the refusal from it; it shares this process.
    if (const char* page = std::getenv ("KGRT_EDITOR_PAGE"); page != nullptr && *page != 0)
        if (! showPage (juce::String::fromUTF8 (page)))
            ::setenv ("KGRT_EDITOR_PAGE_ERROR", ("no page named \"" + juce::String::fromUTF8 (page) + "\"").toRawUTF8(), 1);

    // Registering comes before the query, so that a load ending between the two still finds its
    // listener.
    processor.addChangeListener (this);
    if (processor.isThreadRunning())
        showLoading();
}

juce::StringArray Kgrt3AudioProcessorEditor::pageNames()
{
    return {};
}

bool Kgrt3AudioProcessorEditor::showPage (const juce::String& name)
{
    return pageNames().contains (name);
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
    // An empty status does not count as a failure; any other text than Success draws the message.
    if (status.isNotEmpty() && status != "Success")
    {
        g.setColour (juce::Colour (0xffe05050));
        g.setFont (18.0f);
        g.drawText (TRANS ("LoadSamplesFailed"), getLocalBounds(), juce::Justification::centred);
    }
}

void Kgrt3AudioProcessorEditor::resized()
{
    loadingIndicator.setBounds (getLocalBounds().withSizeKeepingCentre (240, 60));
}

void Kgrt3AudioProcessorEditor::showLoading()
{
    if (! isVisible())
        return;
    loadingIndicator.setVisible (true);
    // Disabling the editor blocks its child components too. Within this class only
    // changeListenerCallback lifts it, so each load must end with a change message, whether it
    // succeeded or not.
    setEnabled (false);
}

void Kgrt3AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    loadingIndicator.setVisible (false);
    setEnabled (true);
    repaint();
}
