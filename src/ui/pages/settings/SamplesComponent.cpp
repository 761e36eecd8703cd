/*
 * Steps through, loads and saves tuning files, and keeps the list of tunable samples and the shown
 * name in line with them. Actions that replace edits pass through askBeforeLosingEdits, then a
 * file is read, and only on success does makeCurrent mark the edits saved and a change message go
 * out. Saving skips the question, since it keeps the edits. Dialogs and choosers are asynchronous,
 * so their default handlers check that the component still exists before going on.
 */
#include "ui/pages/settings/SamplesComponent.h"

#include "engine/KVInstrument.h"
#include "engine/KVSamplePool.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVPresetManager.h"
#include "presets/KVProperty.h"
#include "presets/KVTuneFileManager.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"

SamplesComponent::SamplesComponent (KNGParameterList* list, KVInstrument* inst, SampleSource source)
    : PresetComponentBase (list, tuningPreset, inst, true), instrument (inst), sampleSource (std::move (source))
{
    // The bar serves the database in use only; an instrument without a
    // selectable database (none loaded yet) has no library to step through.
    presetManager = getTuneFileManager (list, inst);
    loadButton->useCustomTextColour = false;   // the name in the white skin's black, set by the base
    // Must be settled before the sampleSource call further down, as calling an empty std::function
    // throws.
    if (! sampleSource)
        sampleSource = [] (const std::vector<std::string>& names) {
            return KVSamplePool::getInstance()->getTuneEnabledSamples (names);
        };

    askQuestion = [] (const juce::String& question, std::function<void (bool)> answer) {
        KVAlertWindow::showAsync ({}, question, true, &KVAlertWindowComponentWhite::getDefault(), std::move (answer));
    };
    chooseFile = [this] (bool forSaving, std::function<void (const juce::String&)> chosen) {
        launchChooser (forSaving, std::move (chosen));
    };
    reportFailure = [] (const juce::String& message) {
        KVAlertWindow::showAsync (juce::translate ("Warning"), message, false, &KVAlertWindowComponentWhite::getDefault(),
                                  nullptr);
    };

    // Filled here as well as after a load, so a save works before any file was loaded.
    tunableSamples = sampleSource (databaseNames());
    if (presetManager != nullptr && list != nullptr)
        presetManager->usePreset (list->tuningFilePath, true);
    updateDisplayedPresetName();
}

SamplesComponent::~SamplesComponent() = default;

void SamplesComponent::resized()
{
    // The white bar: previous, the name field, next and save in 290 pixels.
    prevButton->setBounds (0, 0, 26, 26);
    loadButton->setBounds (29, 0, 200, 26);
    nextButton->setBounds (232, 0, 26, 26);
    saveButton->setBounds (264, 0, 26, 26);
}

// The instrument's database comes first. The common one is added only when the stored setting
// reads as the text "1", and without an instrument it may be the only entry.
std::vector<std::string> SamplesComponent::databaseNames() const
{
    std::vector<std::string> names;
    if (instrument != nullptr)
        names.push_back (instrument->dbName);
    auto& info = LocalAppInfo::getInstance();
    if (KVProperty::readKey ("info", info.getAppName(), "HasCmInst").toString().equalsIgnoreCase ("1"))
        names.push_back (info.getCommonDBName());
    return names;
}

// A tuning file's extension is the database name itself, which ties files to their database: for a
// database "Bass1" the chooser lists "*.Bass1".
juce::String SamplesComponent::fileExtension() const
{
    return instrument != nullptr ? juce::String (instrument->dbName) : juce::String();
}

// The manager's root is used only when it is an absolute path, because juce::File does not accept
// relative ones.
juce::String SamplesComponent::chooserFolder() const
{
    if (presetManager != nullptr && juce::File::isAbsolutePath (presetManager->root.path))
        return presetManager->root.path;
    return LocalAppInfo::getInstance().getTunePath();
}

// Without a parameter list there is no unsaved mark, so proceed runs at once. A "no" drops the
// action and leaves the edits unsaved.
void SamplesComponent::askBeforeLosingEdits (std::function<void()> proceed)
{
    if (paramList == nullptr || paramList->tuneSaved)
    {
        proceed();
        return;
    }
    // The answer may arrive after the component is gone. The check on self also protects proceed,
    // whose callers capture a bare this.
    juce::Component::SafePointer<SamplesComponent> self (this);
    askQuestion (juce::translate ("EditUnsavedWarning"), [self, proceed] (bool yes) {
        if (self != nullptr && yes)
            proceed();
    });
}

void SamplesComponent::buttonClicked (juce::Button* button)
{
    if (button == prevButton.get() || button == nextButton.get())
        step (button == prevButton.get() ? -1 : 1);
    else if (button == loadButton.get())
        askBeforeLosingEdits ([this] {
            chooseFile (false, [this] (const juce::String& path) { loadChosen (path); });
        });
    else if (button == saveButton.get())
        chooseFile (true, [this] (const juce::String& path) { saveChosen (path); });
}

void SamplesComponent::step (int direction)
{
    // The neighbour is looked up only after the answer, so it reflects the library at that moment.
    askBeforeLosingEdits ([this, direction] {
        if (presetManager == nullptr)
            return;
        const auto [index, path] = direction < 0 ? presetManager->getPrevPreset() : presetManager->getNextPreset();
        if (path.isEmpty())
            return;   // no tuning file: the edits stay as they are, and unsaved
        if (! loadPreset (path))
        {
            reportFailure ("The tuning file could not be read: " + path);
            return;
        }
        // The manager's position moves only after the file was read, and the change message goes
        // last, so listeners find the new samples, path and name in place.
        makeCurrent (path);
        presetManager->usePreset (index);
        sendChangeMessage();
    });
}

void SamplesComponent::loadChosen (const juce::String& path)
{
    if (path.isEmpty())
        return;   // the chooser was cancelled
    if (! loadPreset (path))
    {
        reportFailure ("The tuning file could not be read: " + path);
        return;
    }
    makeCurrent (path);
    sendChangeMessage();
}

// An empty path means the chooser was cancelled. Unlike a load, a save sends no change message.
void SamplesComponent::saveChosen (const juce::String& path)
{
    if (path.isEmpty())
        return;
    if (! savePreset (path))
    {
        reportFailure ("The tuning file could not be written: " + path);
        return;
    }
    makeCurrent (path);
    if (presetManager != nullptr)
    {
        // The manager is told of the new file before it is asked to select it by path.
        presetManager->fileCreated (juce::File (path));
        presetManager->usePreset (path, true);
    }
}

// The mark and the path are set before the name is refreshed, because the name is built from both.
void SamplesComponent::makeCurrent (const juce::String& path)
{
    if (paramList != nullptr)
    {
        paramList->tuneSaved = true;
        paramList->tuningFilePath = path;
    }
    updateDisplayedPresetName();
}

bool SamplesComponent::loadPreset (const juce::String& path)
{
    // The order matters: the path is known to be absolute before a juce::File is made from it.
    // Relative and missing files are refused before the pool is touched.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;
    if (! KVSamplePool::getInstance()->loadTuning (path.toStdString()))
        return false;
    // The list is fetched again once the pool has taken the file. Marking the file current and
    // notifying listeners is left to the callers.
    tunableSamples = sampleSource (databaseNames());
    return ! tunableSamples.empty();
}

// The file need not exist yet, so only the form of the path is checked here.
bool SamplesComponent::savePreset (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const std::vector<KVSample*> samples (tunableSamples);
    return KVSamplePool::getInstance()->saveTuning (samples, path.toStdString(), "Korvane");
}

void SamplesComponent::updateDisplayedPresetName()
{
    const juce::String prefix = paramList != nullptr && ! paramList->tuneSaved ? "*" : "";
    const juce::String path = paramList != nullptr ? paramList->tuningFilePath : juce::String();
    // A path whose file has since been deleted also shows as "Default". With unsaved edits,
    // "/tunes/Warm.Bass1" shows as "*Warm", and no file as "*Default".
    const bool named = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    const juce::String name = prefix + (named ? juce::File (path).getFileNameWithoutExtension() : juce::String ("Default"));
    // Skips setting a text that is already shown.
    if (loadButton->getButtonText() != name)
        loadButton->setButtonText (name);
}

void SamplesComponent::launchChooser (bool forSaving, std::function<void (const juce::String&)> chosen)
{
    const juce::File folder (chooserFolder());
    // Kept in a member because the chooser must stay alive until its asynchronous callback has
    // run.
    chooser = std::make_unique<juce::FileChooser> (forSaving ? "Save to" : "Load Preset", folder,
                                                   "*." + fileExtension());
    const int flags = forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting
                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<SamplesComponent> self (this);
    chooser->launchAsync (flags, [self, chosen, forSaving] (const juce::FileChooser& fc) {
        if (self == nullptr)
            return;
        auto file = fc.getResult();
        // JUCE returns an empty File on cancel; it is passed on as an empty path, which loadChosen
        // and saveChosen ignore.
        if (file == juce::File())
        {
            chosen ({});
            return;
        }
        // A new file gets the database's extension, so the library lists it.
        if (forSaving && file.getFileExtension() != "." + self->fileExtension())
            file = file.withFileExtension (self->fileExtension());
        chosen (file.getFullPathName());
    });
}
