/*
 * Builds the settings window and switches between its pages. All six pages are created up front
 * and stay alive; a tab click reaches buttonClicked, which finds the tab's index and hands it to
 * showPage, which swaps the visible page. One index, the Page enum, ties tabs, pages and names
 * together, so their orders must agree. The static draw helpers hold no panel state.
 */
#include "ui/pages/settings/KVSettingsPanelV1.h"

#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/AboutPage.h"
#include "ui/pages/settings/DisplayPage.h"
#include "ui/pages/settings/MidiPage.h"
#include "ui/pages/settings/RifferPage.h"
#include "ui/pages/settings/SamplePage.h"
#include "ui/pages/settings/SystemPage.h"

namespace
{
// In Page order, since the same i picks the tab and its key. Each key also completes a picture
// name ("settingsTabMIDI") and is translated for the tooltip, so renaming one affects both.
const char* tabKeys[] = { "System", "MIDI", "Sample", "Riffer", "Display", "About" };
}

KVSettingsPanelV1::KVSettingsPanelV1 (KVPluginExtAPI* api, KNGParameterList* list, KVInstrument* instrument,
                                      KVPluginController* controller)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    titleIcon = KVPictures::get ("settingsIcon");
    systemPage = std::make_unique<SystemPage> (this, api, list, instrument);
    midiPage = std::make_unique<MidiPage> (this, api, list, instrument, settings);
    samplePage = std::make_unique<SamplePage> (this, api, list);
    rifferPage = std::make_unique<RifferPage> (this, api, list, controller, settings);
    displayPage = std::make_unique<DisplayPage> (this, api, list, controller, settings);
    aboutPage = std::make_unique<AboutPage> (this, api);
    // addChildComponent leaves the pages hidden; showPage reveals one.
    for (int i = 0; i < numPages; ++i)
        addChildComponent (getPage (i));

    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab = std::make_unique<KVStateButton> (this, KVPictures::get ("settingsTab" + juce::String (tabKeys[i])), nullptr, -1);
        // The shared radio group switches the other tabs off when one is set, so showPage sets
        // just the new tab.
        tab->setRadioGroupId (10, juce::dontSendNotification);
        tab->setTooltip (TRANS (tabKeys[i]));
        addAndMakeVisible (*tab);
    }
    closeButton = std::make_unique<FXClickButton> (this, KVPictures::get ("whiteCloseStrip"), KVPictures::get ("hoverVeil"));
    addAndMakeVisible (*closeButton);

    currentPage = systemPage.get();
    showPage (systemTabIndex);
    setAlwaysOnTop (list == nullptr || list->dialogsOnTop);
    // Sizing comes last because it triggers resized, which dereferences every page, every tab and
    // the close button.
    setSize (windowWidth, windowHeight);
}

KVSettingsPanelV1::~KVSettingsPanelV1()
{
    setLookAndFeel (nullptr);
}

juce::StringArray KVSettingsPanelV1::pageNames()
{
    // In Page order, so a name's position is its page index: "sample" is 2.
    return { "system", "midi", "sample", "riffer", "display", "about" };
}

juce::Component& KVSettingsPanelV1::getPage (int index) const
{
    switch (index)
    {
        case midiTabIndex: return *midiPage;
        case sampleTabIndex: return *samplePage;
        case rifferTabIndex: return *rifferPage;
        case displayTabIndex: return *displayPage;
        case aboutTabIndex: return *aboutPage;
        // Covers the system tab and any index out of range, so a valid page is always returned.
        default: return *systemPage;
    }
}

void KVSettingsPanelV1::showPage (int index)
{
    // Out-of-range requests go to the nearest end: -1 shows page 0, 9 shows page 5.
    index = juce::jlimit (0, numPages - 1, index);
    tabs[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    // Hiding comes before showing, so choosing the current page again leaves it visible.
    if (currentPage != nullptr)
        currentPage->setVisible (false);
    currentPage = &getPage (index);
    currentPage->setVisible (true);
}

void KVSettingsPanelV1::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        setVisible (false);
        // Change messages are delivered asynchronously, so an owner that deletes the panel in
        // response does so after this click handler has returned.
        sendChangeMessage();
        return;
    }
    for (int i = 0; i < numPages; ++i)
        if (button == tabs[(size_t) i].get())
        {
            showPage (i);
            return;
        }
    if (currentPage != nullptr)
        currentPage->setVisible (true);
}

void KVSettingsPanelV1::resized()
{
    // Tabs are 27 wide on a 47 step, leaving gaps of 20; the last spans 364 to 391.
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i]->setBounds (129 + 47 * i, 22, 27, 27);
    closeButton->setBounds (580, 23, 26, 26);
    // The system page reaches 583, where paint draws the white line; the others stop at 553, 30
    // above it.
    systemPage->setBounds (11, 60, 598, 523);
    for (int i = midiTabIndex; i < numPages; ++i)
        getPage (i).setBounds (11, 60, 598, 493);
}

void KVSettingsPanelV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    g.setColour (juce::Colours::white);
    g.fillRect (11, 583, 598, 1);
    if (titleIcon.isValid())
        g.drawImageAt (titleIcon, 22, 21);
    const bool chinese = KVLocalisedStrings::langType_ == 1;
    g.setFont ((chinese ? KVLookAndFeelWhite::titleCNFontInfo_ : KVLookAndFeelWhite::titleENFontInfo_).getFont());
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.drawText (TRANS ("Settings"), 59, 26, 200, 16, juce::Justification::centredLeft, true);
}

void KVSettingsPanelV1::drawFrame (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xffd4d4d4));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

void KVSettingsPanelV1::drawLabel (juce::Graphics& g, const juce::String& key, juce::Rectangle<int> r,
                                   juce::Justification just)
{
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    // The key is translated at each paint, so labels follow the current mappings, unlike the tab
    // tooltips, which are translated once in the constructor.
    g.drawText (TRANS (key), r, just, true);
}
