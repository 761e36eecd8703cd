/*
 * Declares a page that is itself the listener of its buttons, sliders and combo boxes, so user
 * input arrives in the callbacks below and goes on to the borrowed objects it was built with. The
 * page owns its controls but none of those objects, which have to outlive it.
 */
#pragma once

#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/foundation/KVSliderH.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <functional>
#include <memory>

class KNGParameterList;
class KVPluginController;
class KVPluginExtAPI;
class KVSettingsWriter;

/** The settings window's riff page: what exported riffs carry, auto-scroll,
    the note display of the riff grid, the metronome, swing and velocity
    humanisation. */
class RifferPage : public DraggableComponent,
                   public juce::Button::Listener,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener
{
public:
    /* The list must not be null; the api and the controller may be, in which case the changes that
       need them are not passed on. */
    RifferPage (juce::Component* parent, KVPluginExtAPI* api, KNGParameterList* list, KVPluginController* controller,
                KVSettingsWriter& settings);
    ~RifferPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** The riff and tab exports take the changed export settings (the editor wires it). */
    std::function<void()> exportSettingsChanged;

    /* The accessors dereference controls made in the constructor and never replaced, so the
       references stay valid for the life of the page. */
    KVSimpleStateButton& getExportHumButton() { return *exportHumButton; }
    KVSimpleStateButton& getExportStrFButton() { return *exportStrFButton; }
    KVSimpleStateButton& getAutoScrollButton() { return *autoScrollButton; }
    KVSimpleComboBox& getNoteDisplayBox() { return *noteDisplayBox; }
    FXComboBox& getMetronomeBox() { return *metronomeBox; }

private:
    KVPluginExtAPI* api;
    KNGParameterList* paramList;
    /* A reference, so the writer cannot be absent or exchanged later. */
    KVSettingsWriter& settings;
    std::unique_ptr<KVSimpleStateButton> exportHumButton, exportStrFButton, autoScrollButton;
    std::unique_ptr<KVSimpleComboBox> noteDisplayBox;
    std::unique_ptr<FXComboBox> metronomeBox;
    /* Each bar and the number field after it edit one parameter. */
    std::unique_ptr<KVSliderH> metronomeVelSlider;
    std::unique_ptr<KVTextSlider> metronomeVelText;
    std::unique_ptr<KVSliderH> swingSlider;
    std::unique_ptr<KVTextSlider> swingText;
    std::unique_ptr<KVSliderH> velHumSlider;
    std::unique_ptr<KVTextSlider> velHumText;
    KVPluginController* controller;
};
