#pragma once

#include "presets/PresetType.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"

#include <memory>

class KNGParameterList;
class KVInstrument;
class KVPresetManager;

/** The preset bar's four buttons (previous, the current name that opens the
    library, next, save), their dark or white skin and layout, and the preset
    library of the kind. The buttons' actions belong to the subclass. */
class PresetComponentBase : public juce::Component, public juce::Button::Listener
{
public:
    PresetComponentBase (KNGParameterList* list, PresetType kind, KVInstrument* instrument, bool whiteSkin);
    ~PresetComponentBase() override;

    /** The library a bar of the kind serves; null for kinds without one. */
    static KVPresetManager* managerFor (KNGParameterList* list, PresetType kind);

    void resized() override;

    KVPresetManager* getManager() const { return presetManager; }
    juce::Button& getPrevButton() { return *prevButton; }
    juce::Button& getNextButton() { return *nextButton; }
    juce::Button& getLoadButton() { return *loadButton; }
    juce::Button& getSaveButton() { return *saveButton; }

protected:
    std::unique_ptr<FXClickButton> prevButton, nextButton;
    std::unique_ptr<FXClickTextButton> loadButton;
    std::unique_ptr<FXClickButton> saveButton;
    bool whiteSkin;
    PresetType presetType;
    KNGParameterList* paramList;
    KVPresetManager* presetManager;
};
