/*
 * Builds a preset bar's buttons in a dark or white skin and finds the library for its kind. The
 * skin is fixed at construction: it selects the pictures, the load button's look-and-feel and text
 * colour, and later that button's width. The library pointer may be null, so a subclass must test
 * it before use.
 */
#include "ui/pages/settings/PresetComponentBase.h"

#include "params/LocalParameters.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

PresetComponentBase::PresetComponentBase (KNGParameterList* list, PresetType kind, KVInstrument*, bool white)
    : whiteSkin (white), presetType (kind), paramList (list), presetManager (managerFor (list, kind))
{
    // Picture names are joined from skin and part: "presetWhite" and "Prev" give
    // "presetWhitePrev".
    const juce::String set = white ? "presetWhite" : "presetDark";
    const auto hover = white ? KVPictures::get ("hoverVeil") : juce::Image();
    auto makeButton = [&] (const char* which)
    {
        return white ? std::make_unique<FXClickButton> (this, KVPictures::get (set + which), hover)
                     : std::make_unique<FXClickButton> (this, KVPictures::get (set + which));
    };
    prevButton = makeButton ("Prev");
    nextButton = makeButton ("Next");
    saveButton = makeButton ("Save");
    loadButton = std::make_unique<FXClickTextButton> (this, KVPictures::get (set + "Load"), juce::String());
    loadButton->setLookAndFeel (white ? &KVLookAndFeelWhite::getDefault() : &KVLookAndFeelV1::getDefault());
    loadButton->useCustomTextColour = true;
    loadButton->customTextColour = white ? juce::Colours::black : juce::Colours::white;

    for (juce::Component* c : { (juce::Component*) prevButton.get(), (juce::Component*) nextButton.get(),
                                (juce::Component*) saveButton.get(), (juce::Component*) loadButton.get() })
        addAndMakeVisible (c);
    prevButton->setTooltip (TRANS ("PresetPrev"));
    nextButton->setTooltip (TRANS ("PresetNext"));
    saveButton->setTooltip (TRANS ("PresetSave"));
    loadButton->setTooltip (TRANS ("PresetLoad"));
}

PresetComponentBase::~PresetComponentBase()
{
    loadButton->setLookAndFeel (nullptr);
}

KVPresetManager* PresetComponentBase::managerFor (KNGParameterList* list, PresetType kind)
{
    // Tested before the list is asked: a missing list, the rack kind and values outside the
    // enumeration's range have no library.
    if (list == nullptr || kind == fxRackPreset || kind < instrumentPreset || kind >= numPresetTypes)
        return nullptr;
    // The list keeps each kind's library under the kind itself; the tunings by database in use.
    return list->getPresetManager (kind);
}

void PresetComponentBase::resized()
{
    // In the dark skin the load button spans x 29 to 179, next 182 to 208 and save 214 to 240; in
    // the white skin the last two sit 50 further right.
    const int loadWidth = whiteSkin ? 200 : 150;
    prevButton->setBounds (0, 0, 26, 26);
    loadButton->setBounds (29, 0, loadWidth, 26);
    nextButton->setBounds (32 + loadWidth, 0, 26, 26);
    saveButton->setBounds (64 + loadWidth, 0, 26, 26);
}
