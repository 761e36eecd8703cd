#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/WhiteComponent.h"
#include "ui/pages/settings/KVSettingsWriter.h"

#include <array>
#include <memory>

class AboutPage;
class DisplayPage;
class KNGParameterList;
class KVInstrument;
class KVPluginController;
class KVPluginExtAPI;
class MidiPage;
class RifferPage;
class SamplePage;
class SystemPage;

/** The settings window, 620 x 605: six tabs over six pages (System, MIDI,
    Sample, Riffer, Display, About), System shown first. The close button
    hides the window and sends a change message; its owner then destroys it. */
class KVSettingsPanelV1 : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr int windowWidth = 620;
    static constexpr int windowHeight = 605;
    enum Page { systemTabIndex, midiTabIndex, sampleTabIndex, rifferTabIndex, displayTabIndex, aboutTabIndex, numPages };

    KVSettingsPanelV1 (KVPluginExtAPI* api, KNGParameterList* list, KVInstrument* instrument, KVPluginController* controller);
    ~KVSettingsPanelV1() override;

    /** The page names a host snapshot asks for ("system" .. "about"). */
    static juce::StringArray pageNames();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Shows a page as its tab does. */
    void showPage (int index);
    juce::Component* getCurrentPage() const { return currentPage; }
    juce::Component& getPage (int index) const;
    KVStateButton& getTab (int index) { return *tabs[(size_t) index]; }
    juce::Button& getCloseButton() { return *closeButton; }
    KVSettingsWriter& getSettingsWriter() { return settings; }

    SystemPage& getSystemPage() { return *systemPage; }
    MidiPage& getMidiPage() { return *midiPage; }
    SamplePage& getSamplePage() { return *samplePage; }
    RifferPage& getRifferPage() { return *rifferPage; }
    DisplayPage& getDisplayPage() { return *displayPage; }
    AboutPage& getAboutPage() { return *aboutPage; }

    // The pages' common face: group frames and translated labels.
    static void drawFrame (juce::Graphics& g, juce::Rectangle<float> r);
    static void drawLabel (juce::Graphics& g, const juce::String& key, juce::Rectangle<int> r, juce::Justification just);

private:
    KVSettingsWriter settings;
    juce::Image titleIcon;
    juce::Component* currentPage = nullptr;
    std::unique_ptr<SystemPage> systemPage;
    std::unique_ptr<MidiPage> midiPage;
    std::unique_ptr<SamplePage> samplePage;
    std::unique_ptr<RifferPage> rifferPage;
    std::unique_ptr<DisplayPage> displayPage;
    std::unique_ptr<AboutPage> aboutPage;
    std::array<std::unique_ptr<KVStateButton>, numPages> tabs;
    std::unique_ptr<FXClickButton> closeButton;
};
