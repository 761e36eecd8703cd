#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Kgrt3AudioProcessor;

/** The plug-in's window: 1250 x 580. It shows the loading status of the
    sample database; the pages come with the editor's own pieces. */
class Kgrt3AudioProcessorEditor final : public juce::AudioProcessorEditor,
                                        public juce::ChangeListener
{
public:
    static constexpr int editorWidth = 1250;
    static constexpr int editorHeight = 580;

    explicit Kgrt3AudioProcessorEditor (Kgrt3AudioProcessor& processor);
    ~Kgrt3AudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A database load started: show the indicator and take no input until it ends. */
    void showLoading();
    bool isShowingLoading() const { return loadingIndicator.isVisible(); }

    /** The pages the editor can show by name; none until the pages exist. */
    static juce::StringArray pageNames();
    /** Shows a page by name; false when there is no such page. */
    bool showPage (const juce::String& name);

private:
    Kgrt3AudioProcessor& processor;
    juce::Label loadingIndicator;
};
