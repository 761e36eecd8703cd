/*
 * Saves the whole parameter state as an instrument preset with descriptive tags. The constructor
 * preselects distortion and type from the manager's current preset; savePreset takes a fresh state
 * document, adds the tags and hands it to writePreset. The browser page fills its filters from the
 * same static lists and from libraryLabel, so tags and filters share one spelling.
 */
#include "ui/pages/settings/GlobalPresetSaveDialog.h"

#include "engine/KVInstrument.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVPresetManager.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

// These words are written into the preset as its Dist tag. After a change here, a preset with the
// old word no longer gets its entry preselected.
const juce::StringArray GlobalPresetSaveDialog::distStrings_ { "Clean", "Overdrive", "Distortion", "Metal" };
const juce::StringArray GlobalPresetSaveDialog::typeStrings_ { "Lead", "Rhythm", "Strum", "Ambience", "Other" };
// Keys have to be lower case, because libraryLabel lowers the text before it looks it up.
const std::unordered_map<juce::String, juce::String> GlobalPresetSaveDialog::dbTypeMap_ {
    { "nk", "Neck" },   { "bg", "Bridge" }, { "md", "Middle" }, { "nm", "Neck+Middle" }, { "mb", "Middle+Bridge" },
    { "pk", "Pick" },   { "fg", "Finger" }, { "th", "Thumb" },  { "st", "Strum" },       { "hi", "High G" },
    { "lo", "Low G" },  { "exp", "Expert" }, { "mas", "Master" }, { "bt", "Both" },      { "sl", "Slide" }
};

namespace
{
// A current text that is not among the items leaves the box without a selection.
std::unique_ptr<KVSimpleComboBox> makeBox (const juce::StringArray& items, const juce::String& current)
{
    auto box = std::make_unique<KVSimpleComboBox> (nullptr, KVPictures::get ("whiteCombo100"));
    box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    for (int i = 0; i < items.size(); ++i)
    {
        box->addItem (items[i], i + 1);
        if (items[i] == current)   // the tag is matched as written, letter case included
            box->setSelectedId (i + 1, juce::dontSendNotification);
    }
    return box;
}
}

GlobalPresetSaveDialog::GlobalPresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, KVInstrument* inst)
    : PresetSaveDialog (listener, list, instrumentPreset), instrument (inst)
{
    showIcon ("presetIconInstrument");

    // Without a manager a default PresetInfo takes its place, so the boxes can still be made.
    const auto current = manager != nullptr ? manager->currentPreset : PresetInfo();
    distBox = makeBox (distStrings_, current.dist);
    typeBox = makeBox (typeStrings_, current.type);
    addAndMakeVisible (*distBox);
    addAndMakeVisible (*typeBox);
    // Comes after the boxes are made, because it leads to resized, which dereferences both.
    setSize (520, 342);
}

GlobalPresetSaveDialog::~GlobalPresetSaveDialog()
{
    distBox->setLookAndFeel (nullptr);
    typeBox->setLookAndFeel (nullptr);
}

juce::String GlobalPresetSaveDialog::libraryLabel (const juce::String& databaseName)
{
    // Cuts off as many characters as the app name has: with a name of four letters, "ABCDNK" gives
    // the key "nk" and the label "Neck". A shorter text leaves an empty key, which has no label.
    const auto key = databaseName.substring (juce::String (LocalAppInfo::getInstance().getAppName()).length()).toLowerCase();
    const auto found = dbTypeMap_.find (key);
    return found != dbTypeMap_.end() ? found->second : juce::String();
}

void GlobalPresetSaveDialog::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
    g.drawText (TRANS ("Dist"), 41, distBox->getY() + 6, 54, 14, juce::Justification::centredLeft);
    // Starts at 122 + 176 = 298 and ends at 352, which leaves 30 before the type box at 382.
    g.drawText (TRANS ("Type"), distBox->getX() + 176, typeBox->getY() + 6, 54, 14, juce::Justification::centredLeft);
}

void GlobalPresetSaveDialog::resized()
{
    layOutCommon();
    distBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    typeBox->setBounds (382, categoryBox->getY() + 36, 100, 26);
}

bool GlobalPresetSaveDialog::savePreset (const juce::String& path)
{
    if (paramList == nullptr || manager == nullptr)
        return false;
    auto document = paramList->saveState();
    if (document == nullptr)
        return false;
    document->setAttribute ("Author", authorField->getText());
    document->setAttribute ("Category", categoryBox->getText());
    document->setAttribute ("Dist", distBox->getText());
    document->setAttribute ("Type", typeBox->getText());
    // Without an instrument the name is empty, and so is the tag.
    document->setAttribute ("Lib", libraryLabel (instrument != nullptr ? juce::String (instrument->dbName) : juce::String()));
    document->setAttribute ("Rating", 0);

    return writePreset (*document, path);
}
