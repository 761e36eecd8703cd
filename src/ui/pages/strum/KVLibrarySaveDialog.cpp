/*
 * Carries the face and the save flow shared by library save dialogs, while savePreset() of a
 * subclass does the actual writing. A click on Save runs save(), which checks the name, then the
 * subclass's fields, asks before replacing a file and hands the path to write(). A successful
 * write ends the dialog through finish (1); a refused name, field or write leaves it open. The
 * folder member ties the parts together: the constructor seeds it, browse() changes it, and
 * pathFor() and paint() read it.
 */
#include "ui/pages/strum/KVLibrarySaveDialog.h"

#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

// Nothing here gives the dialog a size, so a subclass has to call setSize(); resized() places the
// close and Save buttons from it.
KVLibrarySaveDialog::KVLibrarySaveDialog (KNGParameterList& l, KVPresetManager& m, const juce::String& ext)
    : closeButton (this, KVPictures::get ("whiteCloseStrip")), list (l), manager (m), extension (ext)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    askQuestion = [] (const juce::String& question, std::function<void (bool)> answer) {
        auto* box = new KVAlertWindow (juce::translate ("Warning"), question, true,
                                       &KVAlertWindowComponentWhite::getDefault());
        box->okButton().setButtonText (juce::translate ("Yes"));
        box->cancelButton().setButtonText (juce::translate ("No"));
        // The last argument makes the modal manager delete the box once it is dismissed, so
        // nothing here owns it. The answer callback is copied because this call returns before the
        // user has chosen.
        box->enterModalState (true, juce::ModalCallbackFunction::create ([answer] (int r) { answer (r == 1); }), true);
    };
    tellUser = [] (const juce::String& message) {
        KVAlertWindow::showAsync (juce::translate ("Warning"), message, false,
                                  &KVAlertWindowComponentWhite::getDefault(), nullptr);
    };

    const auto current = manager.getCurrentPresetInfo();
    // The folder is the current preset's path without its last part: "/lib/a/x.ext" gives
    // "/lib/a". With no current path the default folder of the manager's kind is used.
    folder = current.path.isNotEmpty() ? current.path.upToLastOccurrenceOf ("/", false, false)
                                       : KVPresetManager::getKindInfo (manager.getType()).defaultFolder;
    authorField.setText (current.author, false);
    // Item ids start at 1 because a ComboBox reserves 0 for "nothing selected".
    for (int i = 0; i < numCategories; ++i)
        categoryBox.addItem (CATEGORIES[i], i + 1);
    browseButton.setButtonText (juce::translate ("Browse"));
    saveButton.setButtonText (juce::translate ("Save"));
    for (juce::Button* b : { (juce::Button*) &browseButton, (juce::Button*) &saveButton, (juce::Button*) &closeButton })
        b->addListener (this);
    for (juce::Component* c : { (juce::Component*) &nameField, (juce::Component*) &authorField,
                                (juce::Component*) &categoryBox, (juce::Component*) &browseButton,
                                (juce::Component*) &saveButton, (juce::Component*) &closeButton })
        addAndMakeVisible (c);
    for (auto* field : { &nameField, &authorField })
        useDialogTextColour (*field);
}

void KVLibrarySaveDialog::useDialogTextColour (juce::TextEditor& field)
{
    field.setColour (juce::TextEditor::textColourId, KVLookAndFeelWhite::textColour_);
    // setColour() affects text inserted later; characters already in the field, such as the author
    // set by the constructor, keep their colour until this call.
    field.applyColourToAllText (KVLookAndFeelWhite::textColour_, true);
}

KVLibrarySaveDialog::~KVLibrarySaveDialog()
{
    // The look-and-feel is a shared object, so the dialog lets go of it before it is torn down.
    setLookAndFeel (nullptr);
}

// Returns the untranslated text, which save() translates. The name should be trimmed first, since
// a name of blanks is not empty and would pass. A dot is refused too, so "a.b" is no valid name.
juce::String KVLibrarySaveDialog::nameProblem (const juce::String& name)
{
    if (name.isEmpty())
        return "Name cannot be empty.";
    if (name.containsAnyOf ("/\\:*.?\"<>|"))
        return "Name cannot contain /\\:*.?\"<>|";
    return {};
}

// The extension is held without its dot: folder "/lib", name "Slow" and extension "xyz" give
// "/lib/Slow.xyz".
juce::String KVLibrarySaveDialog::pathFor (const juce::String& name) const
{
    return folder + "/" + name + "." + extension;
}

void KVLibrarySaveDialog::buttonClicked (juce::Button* b)
{
    if (b == &saveButton)
        save();
    else if (b == &browseButton)
        browse();
    else if (b == &closeButton)
        finish (0);
}

void KVLibrarySaveDialog::presentModally (juce::ModalComponentManager::Callback* done)
{
    addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    // The user area leaves out system bars. Without a primary display the dialog keeps its
    // position.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    // The final false keeps the modal manager from deleting the dialog, so its owner can still
    // read getResult() afterwards and must delete it. The manager takes over the callback.
    enterModalState (true, done, false);
}

void KVLibrarySaveDialog::save()
{
    const auto name = nameField.getText().trim();
    auto problem = nameProblem (name);
    // The subclass's fields are asked about only when the name is fine, so the user sees one
    // problem at a time.
    if (problem.isEmpty())
        problem = fieldProblem();
    if (problem.isNotEmpty())
    {
        tellUser (juce::translate (problem));
        return;
    }
    const auto path = pathFor (name);
    if (! juce::File (path).existsAsFile())
    {
        write (path);
        return;
    }
    // The answer arrives after this method has returned, when the dialog may be gone, hence the
    // SafePointer. The path is captured by value, so the file replaced is the one asked about.
    juce::Component::SafePointer<KVLibrarySaveDialog> self (this);
    askQuestion (juce::translate ("The file is already existed, are you sure you want to replace it?"),
                 [self, path] (bool yes) {
                     if (yes && self != nullptr)
                         self->write (path);
                 });
}

void KVLibrarySaveDialog::write (const juce::String& path)
{
    if (! savePreset (path))
    {
        // Nothing was applied: the dialog stays open for another folder or name.
        tellUser (juce::translate ("Failed to save the preset, please check if the specified directory does exist "
                                   "on the file system!"));
        return;
    }
    finish (1);
}

void KVLibrarySaveDialog::finish (int r)
{
    // The result is stored before the modal state ends, so that a completion callback can read it.
    result = r;
    setVisible (false);
    // Passing false also accepts a dialog that has another modal component in front of it. A
    // dialog that was never modal is just hidden.
    if (isCurrentlyModal (false))
        exitModalState (r);
}

void KVLibrarySaveDialog::browse()
{
    // The chooser is a member because launchAsync() returns at once and the object must live until
    // its callback has run.
    chooser = std::make_unique<juce::FileChooser> (juce::translate ("Save File As"), juce::File (folder),
                                                   "*." + extension);
    juce::Component::SafePointer<KVLibrarySaveDialog> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& fc) {
                              const auto file = fc.getResult();
                              // A cancelled chooser returns an empty File, which leaves folder and
                              // name as they were.
                              if (self == nullptr || file == juce::File())
                                  return;
                              self->folder = file.getParentDirectory().getFullPathName();
                              // The extension is dropped because pathFor() adds it again: choosing
                              // "/lib/Slow.xyz" sets folder "/lib" and name "Slow".
                              self->nameField.setText (file.getFileNameWithoutExtension(), false);
                              // The folder is drawn by paint() and is no component of its own, so
                              // it needs a repaint to show.
                              self->repaint();
                          });
}

void KVLibrarySaveDialog::caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> field, int x,
                                   int width) const
{
    // The offset of 6 centres the 14 pixel caption on a 26 pixel field: (26 - 14) / 2.
    g.drawText (juce::translate (text), x, field.getY() + 6, width, 14, juce::Justification::centredLeft, false);
}

void KVLibrarySaveDialog::paint (juce::Graphics& g)
{
    auto panel = getLocalBounds().toFloat().reduced (10.0f);
    g.setColour (juce::Colour (0xfff6f6f6));
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.setFont (KVLookAndFeelWhite::titleENFontInfo_.getFont());
    g.drawText (manager.title, 65, 25, getWidth() - 120, 18, juce::Justification::centredLeft, false);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    g.drawText (juce::translate ("Path"), 42, 78, 32, 14, juce::Justification::centredLeft, false);
    g.drawText (folder, 80, 78, 410, 14, juce::Justification::centredLeft, true);
    caption (g, "Name", nameField.getBounds(), 41, 54);
    caption (g, "Author", authorField.getBounds(), 41, 44);
    caption (g, "Cat", categoryBox.getBounds(), 41, 54);
}

void KVLibrarySaveDialog::resized()
{
    closeButton.setBounds (getWidth() - 41, 22, 26, 26);
    nameField.setBounds (122, 108, 360, 26);
    browseButton.setBounds (392, 144, 90, 20);
    authorField.setBounds (122, 180, 360, 26);
    categoryBox.setBounds (122, 216, 200, 26);
    // Save hangs from the bottom edge, so a taller subclass gains room for its own fields below
    // the category box, which ends at 242.
    saveButton.setBounds (392, getHeight() - 48, 90, 20);
}
