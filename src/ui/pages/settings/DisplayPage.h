/*
 * Joins check boxes and a combo box to a parameter list, a settings writer and a controller. The
 * page owns the controls and borrows the rest. Changes come in through the two listener interfaces
 * and reach the controller through raise.
 */
#pragma once

#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <memory>

class KNGParameterList;
class KVPluginController;
class KVPluginExtAPI;
class KVSettingsWriter;

/** The settings window's display page: pop-up windows on top, animations,
    OpenGL effect displays, tooltips and the on-screen keyboard's skin. */
class DisplayPage : public DraggableComponent, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    DisplayPage (juce::Component* parent, KVPluginExtAPI* api, KNGParameterList* list, KVPluginController* controller,
                 KVSettingsWriter& settings);
    ~DisplayPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /* The accessors dereference without a test, which holds because the constructor makes all five
       controls. */
    KVSimpleStateButton& getOnTopButton() { return *dlgOnTopButton; }
    KVSimpleStateButton& getDisableAniButton() { return *disableAniButton; }
    KVSimpleStateButton& getDisableGLButton() { return *disableGLButton; }
    KVSimpleStateButton& getDisableTtButton() { return *disableTtButton; }
    KVSimpleComboBox& getSkinBox() { return *kbSkinBox; }

private:
    void raise (int flag);

    std::unique_ptr<KVSimpleStateButton> dlgOnTopButton, disableAniButton, disableGLButton, disableTtButton;
    std::unique_ptr<KVSimpleComboBox> kbSkinBox;
    /* Borrowed, so these objects must outlive the page. controller may be null, which raise tests;
       paramList is used untested. */
    KVPluginExtAPI* api;
    KNGParameterList* paramList;
    KVPluginController* controller;
    KVSettingsWriter& settings;
};
