#pragma once

#include "presets/PresetType.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXLabel.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/WhiteComponent.h"

#include <functional>
#include <memory>

class KNGParameterList;
class KVPresetManager;

/** The base of the dialogs that save the settings of one preset kind as a
    file: name, author and category fields, the target folder, Browse, Save
    and close. It checks the name, builds the path, asks before replacing a
    file and reports a failed save; the subclass writes the file. After a
    successful save it hides itself and sends a change message. Message thread. */
class PresetSaveDialog : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    static constexpr const char* emptyNameText = "Name cannot be empty.";
    static constexpr const char* forbiddenNameText = "Name cannot contain /\\:*.?\"<>|";
    static constexpr const char* replaceTitle = "Warning";
    static constexpr const char* replaceText = "The file is already existed, are you sure you want to replace it?";
    static constexpr const char* failureText =
        "Failed to save the preset, please check if the specified directory does exist on the file system!";
    static constexpr int minBpm = 1;
    static constexpr int maxBpm = 300;
    static constexpr const char* bpmProblemText = "BPM must be a number from 1 to 300.";

    PresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, PresetType kind);
    ~PresetSaveDialog() override;

    /** Writes the complete file at exactly that path; false when nothing could be written. */
    virtual bool savePreset (const juce::String& path) = 0;

    void buttonClicked (juce::Button*) override;

    /** The text that refuses a name, or an empty text for a name that may be saved. */
    static juce::String checkName (const juce::String& name);
    /** folder + "/" + name + the wildcard without its "*". */
    static juce::String buildPath (const juce::String& folder, const juce::String& name, const juce::String& wildcard);
    /** A file chosen in the chooser as (folder, name without extension). */
    static std::pair<juce::String, juce::String> splitChosenFile (const juce::String& path);

    /** The tempo a field's text names: its leading number, 0 without one. */
    static int bpmFromText (const juce::String& text);
    /** The refusal of a tempo field's text (a tempo of 0 would divide the host's tempo by zero), or empty. */
    static juce::String bpmProblem (const juce::String& text);

    /** Puts the dialog on the desktop, on top and centred on the main
        display, modal with its completion. */
    void presentModally (juce::ModalComponentManager::Callback* done);
    /** The dialog's end: hidden, and out of its modal state with the result (1 saved, 0 closed). */
    void finish (int result);
    int getResult() const { return result; }

    /** Runs the Save button's flow. */
    void save();
    /** Takes a file chosen with Browse (its extension is not used). */
    void takeChosenFile (const juce::String& path);

    // How the dialog speaks to the user; tests replace them.
    std::function<void (const juce::String& text)> tell;
    /** Asks the replace question; the callback hears true only for a yes
        (closing the box counts as no). */
    std::function<void (std::function<void (bool)> answer)> askReplace;
    std::function<void()> reportFailure;

    juce::String getFolder() const { return folder; }
    juce::String getSavedPath() const { return filePath; }
    KVPresetManager* getManager() const { return manager; }
    FXLabel& getNameField() { return *nameField; }
    FXLabel& getAuthorField() { return *authorField; }
    KVSimpleComboBox& getCategoryBox() { return *categoryBox; }
    juce::Button& getSaveButton() { return *saveButton; }
    juce::Button& getCloseButton() { return *closeButton; }

protected:
    /** What the kind's own fields refuse, checked after the name and before anything is written; empty when nothing. */
    virtual juce::String fieldProblem() const { return {}; }
    /** Shows a picture as the title icon. */
    void showIcon (const juce::String& symbol);
    /** A white drop-down of the dialog, 100 wide: the items with ids from 1, the one at index chosen. */
    std::unique_ptr<KVSimpleComboBox> makeChoiceBox (const juce::StringArray& items, int index);
    /** An editable white field of the dialog (the picture gives its width), text at the left. */
    std::unique_ptr<FXLabel> makeField (const juce::String& picture, const juce::String& text);
    /** Draws a caption left of one of the kind's own fields. */
    void paintCaption (juce::Graphics& g, const char* text, const juce::Component& field, int x, int width);
    /** The common face (title, captions, folder) and layout. */
    void paintCommonFace (juce::Graphics& g);
    void layOutCommon();
    void finishSave (const juce::String& path);
    /** Tells the library of a file written at the path and makes it its current preset. */
    void recordSaved (const juce::String& path);
    /** Writes the document at the path and makes it the library's current preset; false when it was not written. */
    bool writePreset (const juce::XmlElement& document, const juce::String& path);

    juce::String title;
    std::unique_ptr<FXClickTextButton> browseButton, saveButton;
    std::unique_ptr<KVSimpleComboBox> categoryBox;
    std::unique_ptr<FXLabel> authorField, nameField;
    std::unique_ptr<FXClickButton> closeButton;
    KVPresetManager* manager = nullptr;
    KNGParameterList* paramList;
    PresetType kind;
    juce::String wildcard;
    juce::String folder;
    std::unique_ptr<juce::Component> icon;
    juce::String name;
    juce::String filePath;
    juce::ChangeListener* changeListener;
    std::unique_ptr<juce::FileChooser> chooser;
    int result = 0;
};
