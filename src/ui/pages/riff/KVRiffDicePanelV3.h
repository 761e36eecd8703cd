#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/pages/riff/KVCircle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVRiffer;
class KVRiffPanelV3;
class KVPluginExtAPI;
class KVParameterList;
class KVPluginController;

/** The floating window of the random riff generator: note count, key, chord
    template, style and velocity variation, the template's notes in the key on
    a pitch-class circle, and the button that rolls a new riff. The key, count,
    style and variation are parameters; the template is the riffer's own.
    Message thread only. */
class KVRiffDicePanelV3 : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    static constexpr int width = 205, height = 307;
    static constexpr int numTemplates = 30;   // the chord types; the scale records after them are not offered

    static const juce::String numberNames_[17];
    static const juce::String styleNamesGuitar_[4];
    static const juce::String velVarNames_[11];

    /** ownerSlot is the page's pointer to this window; it is cleared when the window closes itself. */
    KVRiffDicePanelV3 (KVRiffDicePanelV3** ownerSlot, KVPluginExtAPI* api, KVParameterList* parameterList,
                       KVRiffer* riffer, KVRiffPanelV3* riffPanel, KVPluginController* controller);
    ~KVRiffDicePanelV3() override;

    FXComboBox& getNoteCountBox() { return *noteCountBox; }
    FXComboBox& getKeyBox() { return *keyBox; }
    FXComboBox& getTemplateBox() { return *templateBox; }
    FXComboBox& getStyleBox() { return *styleBox; }
    FXComboBox& getVelocityVariationBox() { return *velocityVariationBox; }
    KVCircle& getNoteCircle() { return *noteCircle; }
    juce::Button& getGenerateButton() { return *generateButton; }
    juce::Button& getCloseButton() { return *closeButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    std::unique_ptr<FXComboBox> makeBox (const juce::String& picture, int parameterId, const juce::String* items, int count);

    juce::Image backgroundImage;
    std::unique_ptr<FXComboBox> noteCountBox, keyBox, templateBox, styleBox, velocityVariationBox;
    std::unique_ptr<KVCircle> noteCircle;
    std::unique_ptr<FXClickButton> generateButton, closeButton;
    KVRiffDicePanelV3** ownerSlot;
    KVPluginExtAPI* pluginAPI;
    KVParameterList* parameterList;
    KVRiffer* riffer;
    KVRiffPanelV3* riffPanel;
    KVPluginController* pluginController;
    juce::ComponentDragger dragger;
};
