/*
 * Turns an instance's state into one XML tree and back. create asks a KVStateAccess for each value
 * and writes it as children of a single root; apply walks those children in document order and
 * feeds them to the setters of the same interface. Both sides have to agree on tag names,
 * attribute names and numbering from 1, so a change in one needs its match in the other. The small
 * helpers between them limit what a document can pass on: paths that do not exist, unusable names
 * and out-of-range numbers are replaced or dropped before a setter sees them.
 */
#include "presets/KVStateDocument.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"

#include <cmath>

static void addValueElement (juce::XmlElement& root, const char* tag, const juce::String& value)
{
    root.createNewChildElement (tag)->setAttribute ("Value", value);
}

// The order of elements written here is the order in which apply hands them back, because apply
// does not sort.
std::unique_ptr<juce::XmlElement> KVStateDocument::create (const KVStateAccess& state)
{
    auto root = std::make_unique<juce::XmlElement> ("KTG_STATE");
    root->setAttribute ("Name", state.getPresetName());
    root->setAttribute ("Ver", version);

    // The articulation is stored by name: the code minus firstArticulationCode is the table index,
    // and apply adds the same constant back.
    addValueElement (*root, "Articulation",
                     getTableEntry (ARTICULATION_NAMES, numArticulations, state.getArticulation() - firstArticulationCode));
    addValueElement (*root, "Position", juce::String (state.getPosition()));

    addValueElement (*root, "Chord-Path", state.getFolder (KVStateAccess::chordFolder));
    // The bank is fetched once, so the element's content, path and name come from the same copy.
    const auto bank = state.getChordBank();
    auto chords = KVChordBankFile::createXml (bank);
    chords->setAttribute ("Path", bank.folder);
    chords->setAttribute ("Name", bank.name);
    // release gives up ownership because the root deletes its children itself.
    root->addChildElement (chords.release());

    addValueElement (*root, "Pattern-Path", state.getFolder (KVStateAccess::patternFolder));
    for (int slot = 0; slot < KVStateAccess::numPatternSlots; ++slot)
    {
        const auto pattern = state.getPattern (slot);
        auto element = KVPatternFile::createXml (pattern);
        // Slots count from 0 in memory and from 1 in the document, so slot 0 is written as ID 1
        // and slot 7 as ID 8.
        element->setAttribute ("ID", slot + 1);
        element->setAttribute ("Path", pattern.folder);
        element->setAttribute ("Name", pattern.name);
        root->addChildElement (element.release());
    }

    addValueElement (*root, "Riff-Path", state.getFolder (KVStateAccess::riffFolder));
    const auto riff = state.getRiff();
    auto riffElement = KVRiffFile::createXml (riff);
    riffElement->setAttribute ("Path", riff.folder);
    riffElement->setAttribute ("Name", riff.name);
    root->addChildElement (riffElement.release());

    addValueElement (*root, "Tab-Path", state.getTabPath());

    const auto layers = state.getLayers();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        auto* layer = root->createNewChildElement ("Layer");
        layer->setAttribute ("ID", (int) i + 1);
        layer->setAttribute ("Value", layers[i]);
    }

    for (int row = 0; row < KVStateAccess::numControlRows; ++row)
    {
        const int id = state.getControlParameter (row);
        // Free rows are left out. The ID written below is still the row's own number, so rows keep
        // their places on loading, and omitted ones stay free because apply clears all of them
        // first.
        if (id < 0 || id >= state.getNumParameters())
            continue;
        auto* control = root->createNewChildElement ("Control");
        control->setAttribute ("ID", row + 1);
        control->setAttribute ("Parameter", state.getShortName (id));
    }

    // Parameters are written under their short names, and apply finds them by that name rather
    // than by "Index". The value goes through valueToText, so textToValue must be able to read
    // back what it produces.
    for (int id = 0; id < state.getNumParameters(); ++id)
    {
        auto* p = root->createNewChildElement ("Parameter");
        p->setAttribute ("Name", state.getShortName (id));
        p->setAttribute ("Value", state.valueToText (id, state.getValue (id)));
        p->setAttribute ("Index", id);
        const float hostValue = state.getHostValue (id);
        // NaN stands for "no separate host value" and is expressed by leaving the attribute out;
        // apply turns a missing attribute into NaN again.
        if (std::isfinite (hostValue))
            p->setAttribute ("Host", hostValue);
    }

    addValueElement (*root, "DBName", state.getDatabaseName());
    addValueElement (*root, "Tune-Path", state.getTunePath());
    root->createNewChildElement ("PresetDirectory")->setAttribute ("PresetDir", state.getPresetDirectory());
    return root;
}

bool KVStateDocument::namesExistingItem (const juce::String& path)
{
    // The absolute-path test comes before the File is built, since JUCE's File constructor expects
    // a full path. A file satisfies the check as well as a folder.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).exists();
}

// With capo 3 and the switch off, 1 becomes 3, 7 stays 7 and 14 becomes 10; with the switch on, 14
// stays 14.
int KVStateDocument::clampPosition (int value, int capo, bool logicSwitch)
{
    const int upper = logicSwitch ? 18 : 10;
    if (value < capo)
        return capo;
    if (value > upper)
        return upper;
    return value;
}

int KVStateDocument::readChoiceIgnoringCase (const juce::StringArray& names, const juce::String& text)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (text))
            return i;
    return 0;
}

// One letter anywhere makes the text a name, otherwise it is read as a number. With two names, "1"
// gives 1 and "7" gives 0; an unknown name gives -1 from indexOf, which the last line lifts to 0.
int KVStateDocument::readSoundMode (const juce::StringArray& names, const juce::String& text)
{
    int result;
    if (text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
    {
        result = names.indexOf (text, false);
    }
    else
    {
        const int n = KVUserFileXml::parseInt (text);
        result = n >= 0 && n < names.size() ? n : 0;
    }
    return juce::jmax (0, result);
}

juce::String KVStateDocument::safeName (const juce::String& name)
{
    // The name later becomes a file name in its folder: one that could address
    // a file elsewhere ("..", separators) is not taken over.
    if (name.isEmpty() || KVUserFileXml::isSafeFileName (KVRiffFile::withoutUnsavedMark (name)))
        return name;
    return {};
}

void KVStateDocument::apply (const juce::XmlElement& root, KVStateAccess& state)
{
    // The preset name and the clearing of controls come before the loop, so "Control" elements
    // fill an empty table.
    state.beginState();
    state.setPresetName (root.getStringAttribute ("Name"));
    state.clearControls();

    // These two are only collected in the loop and handed over by finishState, wherever they stand
    // in the document. If one occurs twice, the last wins. The flag tells a missing "DBName" from
    // one with an empty value.
    juce::String databaseName, tunePath;
    bool hadDatabaseName = false;

    for (auto* child : root.getChildIterator())
    {
        const auto tag = child->getTagName();
        const auto value = child->getStringAttribute ("Value");

        if (tag.equalsIgnoreCase ("Articulation"))
        {
            const int index = findTableIndex (ARTICULATION_NAMES, numArticulations, value);
            // An articulation name that is not in the table leaves the current one in place.
            if (index >= 0)
                state.setArticulation (firstArticulationCode + index);
        }
        else if (tag.equalsIgnoreCase ("Position"))
        {
            state.setPosition (clampPosition (KVUserFileXml::parseInt (value), state.getCapo(), state.getCapoLogicSwitch()));
        }
        else if (tag.equalsIgnoreCase ("Chord-Path") || tag.equalsIgnoreCase ("Pattern-Path") || tag.equalsIgnoreCase ("Riff-Path"))
        {
            // A folder that does not exist here, as in a document from another computer, leaves
            // the current folder unchanged.
            if (! namesExistingItem (value))
                continue;
            const auto folder = tag.equalsIgnoreCase ("Chord-Path") ? KVStateAccess::chordFolder
                              : tag.equalsIgnoreCase ("Pattern-Path") ? KVStateAccess::patternFolder
                                                                      : KVStateAccess::riffFolder;
            state.setFolder (folder, value);
        }
        else if (tag.equalsIgnoreCase ("Chords") || tag.equalsIgnoreCase ("Riff"))
        {
            const auto path = child->getStringAttribute ("Path");
            // Unlike the folder elements above, a missing path does not drop the element: the
            // chords or riff are still applied, with an empty folder.
            const auto folder = namesExistingItem (path) ? path : juce::String();
            const auto name = safeName (child->getStringAttribute ("Name"));
            if (tag.equalsIgnoreCase ("Chords"))
                state.applyChords (*child, folder, name);
            else
                state.applyRiff (*child, folder, name);
        }
        else if (tag.equalsIgnoreCase ("Pattern"))
        {
            // Without an ID the pattern goes to the first slot, as the fallback 1 becomes index 0.
            // ID 0 becomes -1 and is skipped.
            const int slot = KVUserFileXml::readIndexFromOne (*child, "ID", 1);
            if (slot < 0 || slot >= KVStateAccess::numPatternSlots)
                continue;
            const auto path = child->getStringAttribute ("Path");
            state.applyPattern (slot, *child, namesExistingItem (path) ? path : juce::String(), safeName (child->getStringAttribute ("Name")));
        }
        else if (tag.equalsIgnoreCase ("Tab-Path"))
        {
            state.loadTab (value);
        }
        else if (tag.equalsIgnoreCase ("Layer"))
        {
            // The fallback 0 becomes -1, so a layer without an ID is skipped instead of landing on
            // the first one.
            const int index = KVUserFileXml::readIndexFromOne (*child, "ID", 0);
            if (index >= 0 && index < state.getNumLayers())
                state.setLayer (index, KVUserFileXml::parseInt (value));
        }
        else if (tag.equalsIgnoreCase ("Control"))
        {
            const int row = KVUserFileXml::readIndexFromOne (*child, "ID", 0);
            if (row < 0 || row >= KVStateAccess::numControlRows)
                continue;
            const auto name = child->getStringAttribute ("Parameter");
            // The search stops at the learnable parameters, or earlier when the instance has
            // fewer, so a document cannot bind a controller to a higher id.
            const int limit = juce::jmin (KVStateAccess::numLearnableParameters, state.getNumParameters());
            for (int id = 0; id < limit; ++id)
            {
                // Letter case counts here, unlike in the "Parameter" branch. A name that is not
                // found leaves the row free.
                if (state.getShortName (id) == name)
                {
                    state.setControl (row, id);
                    break;
                }
            }
        }
        else if (tag.equalsIgnoreCase ("Parameter"))
        {
            const int id = state.findIdIgnoringCase (child->getStringAttribute ("Name"));
            if (id >= 0 && id < state.getNumParameters())
            {
                // The value is set before the host value, which setHostValue expects. Host text
                // that is present but not a number reads as 0, not as NaN.
                state.setValue (id, state.textToValue (id, value));
                const auto hostText = child->getStringAttribute ("Host");
                state.setHostValue (id, hostText.isEmpty() ? std::numeric_limits<float>::quiet_NaN()
                                                           : (float) KVUserFileXml::parseDouble (hostText));
            }
        }
        else if (tag.equalsIgnoreCase ("DBName"))
        {
            databaseName = value;
            hadDatabaseName = true;
        }
        else if (tag.equalsIgnoreCase ("Tune-Path"))
        {
            tunePath = value;
        }
    }

    state.finishState (databaseName, tunePath, hadDatabaseName);
}
