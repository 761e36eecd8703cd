/*
 * Lets the state document read and write one instance through its parameter list. The list holds
 * the content that plays, while the folders and names of the chord bank, patterns and riff are
 * kept here; the getters join the two. The apply methods go the other way: they take the list's
 * current data, let the XML write over it, override folder and name where given, and hand the
 * result back to the list. Calls that need the instrument, effect rack or controller do nothing,
 * or return an empty result, while it is absent.
 */
#include "params/KNGStateAccess.h"
#include "fx/KVFxModuleV1.h"
#include "engine/KVInstrument.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/LocalPluginController.h"
#include "tab/KVTabPlayerV1.h"

KNGStateAccess::KNGStateAccess (KNGParameterList& l) : list (l)
{
    auto& info = LocalAppInfo::getInstance();
    folders[chordFolder] = info.getChordPath();
    folders[patternFolder] = info.getPatternPath();
    folders[riffFolder] = info.getRiffPath();

    // Until a state applies its own content, the getters report the names of the list's default
    // files.
    chordBank.folder = list.defaultChordFile.folder;
    chordBank.name = list.defaultChordFile.name;
    for (size_t i = 0; i < patterns.size(); ++i)
    {
        patterns[i].folder = list.defaultPatterns[i].folder;
        patterns[i].name = list.defaultPatterns[i].name;
    }
    riff.folder = list.defaultRiff.folder;
    riff.name = list.defaultRiff.name;
}

int KNGStateAccess::getNumParameters() const { return KNGParameterList::numParameters; }

juce::String KNGStateAccess::getShortName (int id) const
{
    auto* param = list.getParam (id);
    return param != nullptr ? param->shortName : juce::String();
}

float KNGStateAccess::getValue (int id) const { return list.getParameter (id); }

void KNGStateAccess::setValue (int id, float value) { list.setParameter (id, value); }

int KNGStateAccess::findIdIgnoringCase (const juce::String& name) const { return list.findParameterId (name); }

juce::String KNGStateAccess::valueToText (int id, float value) const
{
    return list.convertParameterToString (id, value);
}

float KNGStateAccess::textToValue (int id, const juce::String& text) const
{
    // Starting from the current value means that text the conversion leaves unconverted returns
    // the parameter unchanged.
    float value = list.getParameter (id);
    list.convertStringToParameter (id, text, value);
    return value;
}

int KNGStateAccess::getArticulation() const { return list.getArticulation(); }
int KNGStateAccess::getPosition() const { return list.getCapoPosition(); }
void KNGStateAccess::setArticulation (int code) { list.applyArticulation (code); }
void KNGStateAccess::setPosition (int value) { list.applyCapoPosition (value); }
int KNGStateAccess::getCapo() const { return (int) list.getParameter (15); }
bool KNGStateAccess::getCapoLogicSwitch() const { return list.getParameter (320) > 0.5f; }

juce::String KNGStateAccess::getPresetName() const { return list.presetText; }

void KNGStateAccess::setPresetName (const juce::String& name)
{
    // An empty name keeps the present one.
    if (name.isNotEmpty())
        list.presetText = name;
}

std::vector<int> KNGStateAccess::getLayers() const
{
    if (list.instrument == nullptr)
        return {};
    // The caller gets a copy of the splits; changes go back through setLayer.
    const auto& splits = list.instrument->velocityLayerSplits;
    return { splits.begin(), splits.end() };
}

int KNGStateAccess::getNumLayers() const
{
    return list.instrument != nullptr ? (int) list.instrument->velocityLayerSplits.size() : 0;
}

void KNGStateAccess::setLayer (int index, int value)
{
    if (list.instrument == nullptr)
        return;
    auto& splits = list.instrument->velocityLayerSplits;
    // Indexes beyond the instrument's splits are ignored, so the number of layers never changes
    // here. Values are held to the MIDI velocity range: 200 is stored as 127.
    if (index >= 0 && index < (int) splits.size())
        splits[(size_t) index] = juce::jlimit (0, 127, value);
}

int KNGStateAccess::getControlParameter (int row) const
{
    // A row outside the map reads as -1, the same value clearControls writes for a row with no
    // parameter.
    return row >= 0 && row < KVParameterList::numMidiSources ? list.midiControllerMap[(size_t) row] : -1;
}

void KNGStateAccess::clearControls()
{
    list.midiControllerMap.fill (-1);
}

void KNGStateAccess::setControl (int row, int parameterId)
{
    if (row >= 0 && row < KVParameterList::numMidiSources)
        list.midiControllerMap[(size_t) row] = parameterId;
}

juce::String KNGStateAccess::getDatabaseName() const
{
    return list.instrument != nullptr ? juce::String (list.instrument->dbName) : juce::String();
}
juce::String KNGStateAccess::getTunePath() const { return list.tuningFilePath; }
juce::String KNGStateAccess::getPresetDirectory() const { return LocalAppInfo::getInstance().getPresetsPath(); }

KVChordBankData KNGStateAccess::getChordBank() const
{
    // The slots as they play, under the bank's name.
    auto bank = list.getChordBank();
    bank.folder = chordBank.folder;
    bank.name = chordBank.name;
    return bank;
}

KVPatternData KNGStateAccess::getPattern (int slot) const
{
    // A slot outside the range gives a default-constructed pattern.
    if (slot < 0 || slot >= numPatternSlots)
        return {};
    auto pattern = list.getStrumPattern (slot);
    pattern.folder = patterns[(size_t) slot].folder;
    pattern.name = patterns[(size_t) slot].name;
    return pattern;
}

void KNGStateAccess::applyChords (const juce::XmlElement& element, const juce::String& folder, const juce::String& name)
{
    // The XML is read over the bank now in the list, so whatever readXml leaves alone keeps its
    // current value.
    chordBank = list.getChordBank();
    KVChordBankFile::readXml (element, chordBank);
    // A given folder or name wins over what the record holds after reading; an empty one leaves
    // it.
    if (folder.isNotEmpty())
        chordBank.folder = folder;
    if (name.isNotEmpty())
        chordBank.name = name;
    list.applyChordBank (chordBank);
    // The list's record of the current chord file follows the bank just applied, which counts as
    // unmodified from here.
    list.currentChordFile.folder = chordBank.folder;
    list.currentChordFile.name = chordBank.name;
    list.currentChordFile.key = chordBank.key;
    list.currentChordFile.unmodified = true;
}

void KNGStateAccess::applyPattern (int slot, const juce::XmlElement& element, const juce::String& folder, const juce::String& name)
{
    if (slot < 0 || slot >= numPatternSlots)
        return;
    // This is a reference: the folder and name set below stay in the member for getPattern to
    // report later.
    auto& pattern = patterns[(size_t) slot];
    pattern = list.getStrumPattern (slot);
    KVPatternFile::readXml (element, pattern);
    if (folder.isNotEmpty())
        pattern.folder = folder;
    if (name.isNotEmpty())
        pattern.name = name;
    list.setStrumPattern (slot, pattern);
    // The sync is reapplied after the new pattern is in the list, and the editor is told last,
    // when there is something new to show.
    list.reapplyPatternSync();
    raiseEditorFlag (kgFlagPatternLoaded);
}

KVRiffData KNGStateAccess::getRiff() const
{
    auto data = list.getRiffData();
    data.folder = riff.folder;
    data.name = riff.name;
    return data;
}

void KNGStateAccess::applyRiff (const juce::XmlElement& element, const juce::String& folder, const juce::String& name)
{
    // Same order as in applyChords: current data, then the XML, then the given folder and name.
    riff = list.getRiffData();
    KVRiffFile::readXml (element, riff);
    if (folder.isNotEmpty())
        riff.folder = folder;
    if (name.isNotEmpty())
        riff.name = name;
    list.setRiff (riff);
}

bool KNGStateAccess::loadTab (const juce::String& path)
{
    // A failed load leaves before the flag, so the editor is not told of a song.
    if (! list.loadTab (path))
        return false;
    raiseEditorFlag (kgFlagSongLoaded);
    return true;
}

void KNGStateAccess::raiseEditorFlag (int flag)
{
    // The controller keeps the flag only while an editor is open.
    if (list.pluginController != nullptr)
        list.pluginController->raiseGuiFlag (flag);
}
juce::String KNGStateAccess::getTabPath() const { return list.getTabPath(); }

float KNGStateAccess::getHostValue (int id) const
{
    const auto* param = list.getParam (id);
    // NaN means there is no separate host value to report: the parameter is no switch, has no host
    // adaptor, or the host holds exactly 0 or 1, which the switch's own value already tells. A
    // host value of 0.7 is returned as it is.
    if (param == nullptr || param->kind != KVParamKind::Bool || param->hostParameter == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    const float host = param->hostParameter->getValue();
    return host == 0.0f || host == 1.0f ? std::numeric_limits<float>::quiet_NaN() : host;
}

void KNGStateAccess::setHostValue (int id, float normalised)
{
    auto* param = list.getParam (id);
    if (param == nullptr || param->kind != KVParamKind::Bool || param->hostParameter == nullptr)
        return;
    // The host's value on the switch's side of 0.5, else the switch's own 0 or 1.
    const bool on = list.getParameter (id) > 0.5f;
    // With the switch on, 0.7 is kept, while 0.3, 1.2 or NaN becomes 1. The host value therefore
    // cannot contradict the switch, so the parameters must be applied before this call.
    if (! (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f && (normalised >= 0.5f) == on))
        normalised = on ? 1.0f : 0.0f;
    // The adaptor hears its own value back and finds nothing changed.
    param->hostParameter->setValue (normalised);
}


void KNGStateAccess::finishState (const juce::String& databaseName, const juce::String& tunePath, bool hadDatabaseName)
{
    // An empty path keeps the tuning file already set.
    if (tunePath.isNotEmpty())
        list.tuningFilePath = tunePath;
    // A state without a database name leaves the present database selected.
    if (! hadDatabaseName || ! onDatabaseSelected)
        return;

    // The name reaches file paths: only a database this product has may be selected.
    auto& info = LocalAppInfo::getInstance();
    // The result starts as the default and changes only on an exact match, so an unknown name
    // selects the default database. The string passed on comes from the product's own list, not
    // from the state.
    std::string name = info.getDefaultDBName();
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (databaseName == juce::String (info.getSupportedDBName (i)))
            name = info.getSupportedDBName (i);

    // The old database is to be removed only when prepareState is 1.
    onDatabaseSelected (name, list.prepareState == 1);
}

//==============================================================================
void KNGStateAccess::beginEQBlock()
{
    // Must be paired with endEQBlock, which runs the closing step.
    list.runLoadStep (KNGParameterList::LoadStep::eqBegins);
}

void KNGStateAccess::endEQBlock()
{
    list.runLoadStep (KNGParameterList::LoadStep::eqEnds);
}

void KNGStateAccess::beginReverbBlock()
{
    // The start goes straight to the rack, but the end is a load step of the list.
    if (list.fxRack != nullptr)
        list.fxRack->beginReverbLoad();
}

void KNGStateAccess::setUserImpulseResponse (const juce::String& path)
{
    // A file that cannot be used is reported by the reverb; the path is kept
    // so that saving the preset again loses nothing.
    if (list.fxRack != nullptr)
        list.fxRack->setUserImpulseResponse (path);
}

juce::String KNGStateAccess::getUserImpulseResponse() const
{
    // Without a rack the path reads as empty.
    return list.fxRack != nullptr ? list.fxRack->getUserImpulseResponse() : juce::String();
}

void KNGStateAccess::endReverbBlock()
{
    list.runLoadStep (KNGParameterList::LoadStep::reverbEnds);
}
