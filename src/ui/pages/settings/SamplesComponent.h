#pragma once

#include "ui/pages/settings/PresetComponentBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KVSample;

/** The tuning-file bar of the sample editor: previous and next step through
    the tuning files of the database in use, the name button loads one through
    a file chooser and save writes the current tunes and gains as a new file.
    It owns the list of tunable samples the editor's table shows and asks
    before unsaved edits are replaced by a file's values.

    A file is current, and the edits marked saved, only after it was read or
    written; a file that cannot be read or written is reported and leaves the
    mark, the current path and the shown name as they were. */
class SamplesComponent : public PresetComponentBase, public juce::ChangeBroadcaster
{
public:
    /** The tune-enabled samples of some databases, in the pool's order. */
    using SampleSource = std::function<std::vector<KVSample*> (const std::vector<std::string>& databaseNames)>;

    /** A null source reads the process-wide sample pool. */
    SamplesComponent (KNGParameterList* list, KVInstrument* instrument, SampleSource source = nullptr);
    ~SamplesComponent() override;

    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** Applies a tuning file and rebuilds the tunable samples; false when the
        path names no file or the file is not a tuning file (nothing changed). */
    bool loadPreset (const juce::String& path);
    /** Writes the tunes and gains of every tunable sample; false when it could not be written. */
    bool savePreset (const juce::String& path);
    /** "*" while the edits are unsaved, then the current file's name, or "Default". */
    void updateDisplayedPresetName();
    juce::String getShownName() const { return loadButton->getButtonText(); }

    /** Steps to the previous (-1) or next (+1) file of the library, asking first. */
    void step (int direction);
    /** Runs proceed at once when the edits are saved, else after a "yes" to the unsaved question. */
    void askBeforeLosingEdits (std::function<void()> proceed);

    /** The database names whose samples are tunable here: the instrument's,
        and the common database's when the settings say it is installed. */
    std::vector<std::string> databaseNames() const;
    /** The folder the choosers open on: the library's root, else the tunings folder. */
    juce::String chooserFolder() const;
    juce::String fileExtension() const;

    std::vector<KVSample*> tunableSamples;

    // What needs a user or a screen (tests replace them).
    std::function<void (const juce::String& question, std::function<void (bool yes)> answer)> askQuestion;
    std::function<void (bool forSaving, std::function<void (const juce::String& path)> chosen)> chooseFile;
    std::function<void (const juce::String& message)> reportFailure;

private:
    void launchChooser (bool forSaving, std::function<void (const juce::String&)> chosen);
    void loadChosen (const juce::String& path);
    void saveChosen (const juce::String& path);
    /** The file read or written is the current one, and the samples carry its values. */
    void makeCurrent (const juce::String& path);

    KVInstrument* instrument;
    SampleSource sampleSource;
    std::unique_ptr<juce::FileChooser> chooser;
};
