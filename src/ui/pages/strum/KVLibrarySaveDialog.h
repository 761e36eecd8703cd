#pragma once

#include "ui/foundation/FXClickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KNGParameterList;
class KVPresetManager;

/** The strum page's save dialog for a library file: name, folder (Browse),
    author, category, then the kind's own fields. "Save" checks the name,
    asks before replacing a file and ends the dialog with 1 only when the file
    was written; a failed write is reported and the dialog stays open. Closing
    it ends with 0. Message thread only. */
class KVLibrarySaveDialog : public juce::Component, private juce::Button::Listener
{
public:
    KVLibrarySaveDialog (KNGParameterList& list, KVPresetManager& manager, const juce::String& extension);
    ~KVLibrarySaveDialog() override;

    /** Why a name cannot be a file name, or empty when it can. */
    static juce::String nameProblem (const juce::String& name);

    /** Puts the dialog on the desktop, on top and centred on the main
        display, modal with its completion. */
    void presentModally (juce::ModalComponentManager::Callback* done);
    /** Runs what "Save" does. */
    void save();
    /** The dialog's end: 1 saved, 0 closed. */
    void finish (int result);
    int getResult() const { return result; }
    juce::String pathFor (const juce::String& name) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A yes/no question (closing it answers no) and a notice; both replaceable by tests. */
    std::function<void (const juce::String& question, std::function<void (bool)> answer)> askQuestion;
    std::function<void (const juce::String& message)> tellUser;

    juce::String folder;
    juce::TextEditor nameField, authorField;
    juce::ComboBox categoryBox;
    juce::TextButton browseButton, saveButton;
    FXClickButton closeButton;

protected:
    /** Writes a field's text, already there and typed later, in the white
        skin's text colour: a text set before the field joined the dialog took
        another skin's colour. */
    static void useDialogTextColour (juce::TextEditor& field);

    /** Writes the file at path; true when it was written. */
    virtual bool savePreset (const juce::String& path) = 0;
    /** A problem with the kind's own fields, or empty. */
    virtual juce::String fieldProblem() const { return {}; }
    /** Draws a caption left of a field. */
    void caption (juce::Graphics&, const juce::String& text, juce::Rectangle<int> field, int x, int width) const;

    KNGParameterList& list;
    KVPresetManager& manager;

private:
    void buttonClicked (juce::Button*) override;
    void write (const juce::String& path);
    void browse();

    juce::String extension;
    int result = 0;
    std::unique_ptr<juce::FileChooser> chooser;
};
