/*
 * Runs the save flow shared by the preset dialogs. The constructor fills the fields from the
 * library's current preset; save() checks the name, then the subclass's own fields, and builds the
 * target path. An existing target first goes through askReplace, and both routes meet in
 * finishSave(), which calls the subclass's savePreset() and then either reports a failure or
 * closes the dialog and sends a change message. The replace question and the file chooser answer
 * later, so their callbacks hold a SafePointer and do nothing once the dialog is gone.
 */
#include "ui/pages/settings/PresetSaveDialog.h"

#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "presets/KVPresetManager.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

PresetSaveDialog::PresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, PresetType presetKind)
    : paramList (list), kind (presetKind), changeListener (listener)
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xfff6f6f6));
    backgroundColour = juce::Colour (0xfff6f6f6);
    manager = list != nullptr ? list->getPresetManager (kind) : nullptr;
    // The broadcaster keeps a plain pointer, so the listener must outlive the dialog or be removed
    // first.
    if (listener != nullptr)
        addChangeListener (listener);

    browseButton = std::make_unique<FXClickTextButton> (this, KVPictures::get ("alertButtonStrip"), "Browse");
    saveButton = std::make_unique<FXClickTextButton> (this, KVPictures::get ("alertButtonStrip"), "Save");
    for (auto* b : { browseButton.get(), saveButton.get() })
    {
        b->useCustomTextColour = true;
        b->customTextColour = juce::Colour (0xff3c3c3c);
        b->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        addAndMakeVisible (*b);
    }
    closeButton = std::make_unique<FXClickButton> (this, KVPictures::get ("whiteCloseStrip"), KVPictures::get ("hoverVeil"));
    addAndMakeVisible (*closeButton);

    categoryBox = std::make_unique<KVSimpleComboBox> (nullptr, KVPictures::get ("whiteCombo200"));
    categoryBox->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    const auto current = manager != nullptr ? manager->currentPreset : PresetInfo();
    // Item ids are the index plus 1 because 0 means that nothing is chosen: a match at index 4
    // selects id 5. Testing for 0 lets the first match win; a category that matches none leaves
    // the box unchosen.
    for (int i = 0; i < 13; ++i)
    {
        categoryBox->addItem (CATEGORIES[i], i + 1);
        if (categoryBox->getSelectedId() == 0 && CATEGORIES[i].equalsIgnoreCase (current.category))
            categoryBox->setSelectedId (i + 1, juce::dontSendNotification);
    }
    addAndMakeVisible (*categoryBox);

    authorField = makeField ("whiteField360", current.author);
    nameField = makeField ("whiteField360", current.name);

    // Kept without a trailing slash, since buildPath() adds one. A current preset without a path
    // falls back to the default folder of the kind.
    folder = current.path.upToLastOccurrenceOf ("/", false, false);
    if (folder.isEmpty() && manager != nullptr)
        folder = KVPresetManager::getKindInfo (kind).defaultFolder;
    // Only the first wanted extension names saved files; Browse offers them all. Without one the
    // wildcard stays empty and buildPath() adds no extension.
    if (manager != nullptr && ! manager->getWantedExtensions().isEmpty())
        wildcard = "*." + manager->getWantedExtensions()[0];
    title = manager != nullptr ? manager->title : juce::String();

    // Defaults that may be replaced after construction. save() relies on askReplace to call its
    // answer: if it never does, nothing is written and the dialog stays open.
    tell = [this] (const juce::String& text) { KVAlertWindow::showAsync ({}, text, false, this, nullptr); };
    askReplace = [this] (std::function<void (bool)> answer)
    {
        KVAlertWindow::showAsync (replaceTitle, replaceText, true, this, std::move (answer));
    };
    reportFailure = [this] { KVAlertWindow::showAsync (replaceTitle, failureText, false, this, nullptr); };
}

PresetSaveDialog::~PresetSaveDialog()
{
    // The look and feel is shared and not owned here, so the widgets let go of it before they are
    // destroyed.
    for (auto* b : { browseButton.get(), saveButton.get() })
        b->setLookAndFeel (nullptr);
    categoryBox->setLookAndFeel (nullptr);
}

// The dot is refused too, so a typed extension such as "Lead.mid" does not pass; the extension
// comes from the wildcard alone. Refusing slashes keeps the file in the shown folder.
juce::String PresetSaveDialog::checkName (const juce::String& text)
{
    if (text.isEmpty())
        return emptyNameText;
    if (text.containsAnyOf ("/\\:*.?\"<>|"))
        return forbiddenNameText;
    return {};
}

// Reading stops at the first character that is not part of the number: "128.5" gives 128 and
// "fast" gives 0, which bpmProblem() then refuses.
int PresetSaveDialog::bpmFromText (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

// Both limits are allowed: 1 and 300 pass, 0 and 301 do not. The text comes back untranslated
// because save() translates what fieldProblem() returns.
juce::String PresetSaveDialog::bpmProblem (const juce::String& text)
{
    const int bpm = bpmFromText (text);
    return bpm < minBpm || bpm > maxBpm ? bpmProblemText : "";
}

// Replacing the icon deletes the previous one. A new icon has no bounds until layOutCommon() runs
// again.
void PresetSaveDialog::showIcon (const juce::String& symbol)
{
    auto picture = std::make_unique<juce::ImageComponent>();
    picture->setImage (KVPictures::get (symbol));
    icon = std::move (picture);
    addAndMakeVisible (*icon);
}

// The caller owns the box and must place it; adding it as a child passes no ownership. An index
// outside the items, such as -1, leaves nothing chosen. The chosen index is the selected id minus
// 1.
std::unique_ptr<KVSimpleComboBox> PresetSaveDialog::makeChoiceBox (const juce::StringArray& items, int index)
{
    auto box = std::make_unique<KVSimpleComboBox> (nullptr, KVPictures::get ("whiteCombo100"));
    box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    for (int i = 0; i < items.size(); ++i)
        box->addItem (items[i], i + 1);
    if (juce::isPositiveAndBelow (index, items.size()))
        box->setSelectedId (index + 1, juce::dontSendNotification);
    addAndMakeVisible (*box);
    return box;
}

std::unique_ptr<FXLabel> PresetSaveDialog::makeField (const juce::String& picture, const juce::String& text)
{
    auto field = std::make_unique<FXLabel> (KVPictures::get (picture), true);
    // Typed on a single click; a click elsewhere keeps what was typed.
    field->setEditable (true, false, false);
    field->setJustificationType (juce::Justification::centredLeft);
    field->setText (text, juce::dontSendNotification);
    addAndMakeVisible (*field);
    return field;
}

void PresetSaveDialog::paintCaption (juce::Graphics& g, const char* text, const juce::Component& field, int x, int width)
{
    g.setFont (KVLookAndFeelWhite::textFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    // Six pixels down centres the 14-high line in a 26-high field: (26 - 14) / 2 = 6.
    g.drawText (TRANS (text), x, field.getY() + 6, width, 14, juce::Justification::centredLeft, true);
}

void PresetSaveDialog::presentModally (juce::ModalComponentManager::Callback* done)
{
    addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition (display->userArea.getCentre());
    setVisible (true);
    // The modal manager takes ownership of the callback. The last argument keeps it from deleting
    // the dialog on dismissal, so the dialog's owner still has to.
    enterModalState (true, done, false);
}

// Also works for a dialog that is not modal: then only the result and the visibility change. The
// false passed to isCurrentlyModal() accepts a place anywhere in the modal stack, not just at its
// front.
void PresetSaveDialog::finish (int r)
{
    result = r;
    // Out of the modal state first: hiding a modal component ends its modal
    // state at once with 0, and the owner's callback would hear "closed".
    if (isCurrentlyModal (false))
        exitModalState (r);
    setVisible (false);
}

// "/Lib/Pop", "Slow" and "*.mid" give "/Lib/Pop/Slow.mid".
juce::String PresetSaveDialog::buildPath (const juce::String& dir, const juce::String& fileName, const juce::String& pattern)
{
    return dir + "/" + fileName + pattern.substring (1);
}

// Cuts at the last slash and the last dot: "/Lib/Pop/Slow.v2.mid" gives "/Lib/Pop" and "Slow.v2".
// Such a name still holds a dot, so checkName() refuses it at Save.
std::pair<juce::String, juce::String> PresetSaveDialog::splitChosenFile (const juce::String& path)
{
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    const auto stem = fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
    return { path.upToLastOccurrenceOf ("/", false, false), stem };
}

void PresetSaveDialog::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
        save();
    else if (button == closeButton.get())
        finish (0);
    else if (button == browseButton.get())
    {
        // Joined in the chooser's form: the extensions a and b give "*.a;*.b".
        juce::String patterns;
        if (manager != nullptr)
            for (const auto& extension : manager->getWantedExtensions())
                patterns << (patterns.isEmpty() ? "*." : ";*.") << extension;
        // A member, because launchAsync() returns at once and the chooser must live until the user
        // answers.
        chooser = std::make_unique<juce::FileChooser> ("Save File As", juce::File::isAbsolutePath (folder) ? juce::File (folder)
                                                                                                            : juce::File(),
                                                      patterns);
        juce::Component::SafePointer<PresetSaveDialog> self (this);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& fc)
                              {
                                  // A cancelled chooser returns an empty File, which leaves folder
                                  // and name as they were.
                                  if (self != nullptr && fc.getResult() != juce::File())
                                      self->takeChosenFile (fc.getResult().getFullPathName());
                              });
    }
}

// Writes nothing; it only sets the target for the next Save. With the wildcard "*.mid", choosing
// "Take.xyz" later saves "Take.mid". The repaint is needed because the folder is painted, not held
// in a child component.
void PresetSaveDialog::takeChosenFile (const juce::String& path)
{
    const auto [chosenFolder, chosenName] = splitChosenFile (path);
    folder = chosenFolder;
    nameField->setText (chosenName, juce::dontSendNotification);
    repaint();
}

void PresetSaveDialog::save()
{
    const auto text = nameField->getText();
    if (const auto refusal = checkName (text); refusal.isNotEmpty())
    {
        tell (refusal);
        return;
    }
    if (const auto problem = fieldProblem(); problem.isNotEmpty())
    {
        tell (TRANS (problem));
        return;
    }
    name = text;
    filePath = buildPath (folder, name, wildcard);
    // A relative path skips the question, as finishSave() will refuse it anyway.
    if (! juce::File::isAbsolutePath (filePath) || ! juce::File (filePath).exists())
    {
        finishSave (filePath);
        return;
    }
    juce::Component::SafePointer<PresetSaveDialog> self (this);
    // Copied so that the answer applies to the file asked about, even if filePath changes
    // meanwhile.
    const auto path = filePath;
    askReplace ([self, path] (bool yes)
    {
        if (self != nullptr && yes)
            self->finishSave (path);
    });
}

// A failure leaves the dialog open with its fields, so the user can pick another folder and try
// again. On success finish() comes before the message, so listeners find the dialog hidden and its
// result at 1.
void PresetSaveDialog::finishSave (const juce::String& path)
{
    // A relative path would land wherever the host's working folder is.
    if (! juce::File::isAbsolutePath (path) || ! savePreset (path))
    {
        reportFailure();
        return;
    }
    finish (1);
    sendChangeMessage();
}

void PresetSaveDialog::paintCommonFace (juce::Graphics& g)
{
    const bool chinese = KVLocalisedStrings::langType_ == 1;
    // The title is measured in the font it is drawn with and rounded up, so its box follows the
    // text's width in either language.
    const auto titleFont = (chinese ? KVLookAndFeelWhite::titleCNFontInfo_ : KVLookAndFeelWhite::titleENFontInfo_).getFont();
    g.setFont (titleFont);
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.drawText (title, 65, 25, (int) std::ceil (titleFont.getStringWidthFloat (title)), 18, juce::Justification::centred);

    g.setFont (KVLookAndFeelWhite::textFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.drawText (TRANS ("Path"), 42, 78, 32, 14, juce::Justification::centredLeft);
    g.drawText (folder, 80, 78, 410, 14, juce::Justification::centredLeft, true);
    // These captions take their height from the fields, so layOutCommon() must have run before
    // painting.
    g.drawText (TRANS ("Name"), 41, nameField->getY() + 6, 54, 14, juce::Justification::centredLeft);
    g.drawText (TRANS ("Author"), 41, authorField->getY() + 6, 44, 14, juce::Justification::centredLeft);
    g.drawText (TRANS ("Cat"), 41, categoryBox->getY() + 6, 54, 14, juce::Justification::centredLeft);
}

void PresetSaveDialog::layOutCommon()
{
    if (icon != nullptr)
        icon->setBounds (22, 21, 27, 27);
    // Each row hangs from the one above, 36 lower: name at 108, Browse at 144, author at 180,
    // category at 216. Moving the name field moves them all, while Save follows the bottom edge.
    nameField->setBounds (122, 108, 360, 26);
    browseButton->setBounds (392, nameField->getY() + 36, 90, 20);
    authorField->setBounds (122, browseButton->getY() + 36, 360, 26);
    categoryBox->setBounds (122, authorField->getY() + 36, 200, 26);
    saveButton->setBounds (392, getHeight() - 48, 90, 20);
    closeButton->setBounds (getWidth() - 41, 22, 26, 26);
}

// The library hears of the file only after it was written. Without a manager nothing is written.
bool PresetSaveDialog::writePreset (const juce::XmlElement& document, const juce::String& path)
{
    const juce::File file (path);
    if (manager == nullptr || ! KVUserFileXml::writeToFile (document, file))
        return false;
    recordSaved (path);
    return true;
}

// A savePreset() that writes its file without writePreset() has to call this itself.
void PresetSaveDialog::recordSaved (const juce::String& path)
{
    if (manager == nullptr)
        return;
    manager->fileCreated (juce::File (path));
    manager->usePreset (path, true);
}
