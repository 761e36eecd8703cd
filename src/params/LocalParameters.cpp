#include "params/LocalParameters.h"
#include "engine/KVInstrument.h"
#include "presets/KVFxPresetFile.h"
#include "amp/graph/KVGuitarAmpModule.h"
#include "fx/KVFxModuleV1.h"
#include "control/KNGGuitarTables.h"
#include "control/LocalCtrlModule.h"
#include "generators/KVChordV1.h"
#include "generators/KVUtility.h"
#include "params/MultiParamControl.h"
#include "plugin/LocalPluginController.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVPatternFile.h"
#include "params/ParamControls.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/PluginProcessor.h"
#include "presets/KVProperty.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"
#include "tab/KVTabPlayerV1.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <utility>

namespace
{
juce::String readSetting (const juce::String& key)
{
    const juce::String appName (LocalAppInfo::getInstance().getAppName());
    return KVProperty::readKey ("info", appName, key).toString();
}

/** A setting that is on unless its text is "false". */
bool readDefaultOn (const juce::String& key)
{
    return ! readSetting (key).equalsIgnoreCase ("false");
}

/** A setting that is off unless its text is "true". */
bool readDefaultOff (const juce::String& key)
{
    return readSetting (key).equalsIgnoreCase ("true");
}

} // namespace

KNGParameterList::KNGParameterList (KVPluginExtAPI* api, KVInstrument* inst, KGLocalPluginController* controller)
    : KVParameterList (api, inst), pluginController (controller)
{
    nameToIndex.max_load_factor (1.0f);
    readSettings();
    declareParameters();

    // One library per kind, in the order the browser lists them; the sample
    // tunings have one library per selectable database (they share a folder
    // and differ in their extension, the database's name).
    presetManagers[instrumentPreset] = std::make_unique<KVPresetManager> (instrumentPreset, this);
    auto& info = LocalAppInfo::getInstance();
    const auto tuningTitle = KVPresetManager::getKindInfo (tuningPreset).title;
    for (int db = 0; db < info.getNumSupportedDB(); ++db)
        tuningManagers.push_back (std::make_unique<KVPresetManager> (this, "User", tuningTitle,
                                                                     "*." + juce::String (info.getSupportedDBName (db)),
                                                                     tuningPreset));
    for (auto kind : { compressorPreset, eqPreset, delayPreset, reverbPreset, riffPreset, chordBankPreset,
                       strumPatternPreset, ampPreset })
        presetManagers[(size_t) kind] = std::make_unique<KVPresetManager> (kind, this);

    setInstanceDefaults();
    wireParameters();

    if (instrument != nullptr && instrument->velocityLayerSplits.empty())
        instrument->velocityLayerSplits = { 95, 63, 31 };
    stateAccess = std::make_unique<KNGStateAccess> (*this);

    // Effect and amplifier presets are applied through the same parameter
    // access as states; the instrument preset through loadState.
    for (auto kind : { compressorPreset, delayPreset, eqPreset, reverbPreset, ampPreset })
        presetManagers[(size_t) kind]->setPresetLoader ([this] (const juce::String& path, PresetType type)
        {
            const bool amp = type == ampPreset;   // applied as a whole, like a state
            if (amp)
                loadingState = true;
            const bool ok = KVFxPresetFile::loadFile (juce::File (path), type, *stateAccess);
            if (amp)
                loadingState = false;
            return ok;
        });
    KVUtility::initTables();   // the pitch-ratio table of "M-Pitch Bend"
}

KNGParameterList::~KNGParameterList()
{
    // The host adaptors belong to the processor and outlive the list: cut
    // their links first so that a late host call finds no parameter.
    for (auto* param : params)
        if (param != nullptr)
            param->detachHostAdaptor();
}

//==============================================================================
void KNGParameterList::readSettings()
{
    dialogsOnTop = readDefaultOn ("DlgAlwaysOnTop");
    animationOff = readSetting ("AnimationEnabled").equalsIgnoreCase ("false");
    tooltipsOff = readSetting ("TooltipEnabled").equalsIgnoreCase ("false");

    const auto skin = readSetting ("KBSkin");
    for (int i = 0; i < 3; ++i)
        if (skin.equalsIgnoreCase (KeyboardSkinNames[i]))
        {
            keyboardSkin = keyboardSkinIndex_[i];
            break;
        }

    riffNoteDisplay = 1;
    riffExportHum = readDefaultOn ("riffDoesExportHum");
    riffExportStrumF = readDefaultOn ("riffDoesExportStrF");
    riffAutoScroll = readDefaultOn ("riffAutoScroll");
    riffGridShown = true;

    const auto noteDisplay = readSetting ("riffNoteDisp");
    for (int i = 0; i < 6; ++i)
        if (noteDisplay.equalsIgnoreCase (riffNoteDispTypes[i]))
        {
            riffNoteDisplay = i;
            break;
        }

    for (int k = 0; k < 6; ++k)
    {
        midiGuitarChannels[(size_t) k] = 5 - k;
        const auto text = readSetting ("midiGuitarChannel" + juce::String (6 - k));
        if (text.isEmpty() || text.containsIgnoreCase ("NotFound"))
            continue;
        const int channel = text.getIntValue() - 1;
        if (channel >= 0 && channel <= 15)
            midiGuitarChannels[(size_t) k] = channel;
    }

    midiExportByChannel = readSetting ("midiExportMode").equalsIgnoreCase ("channel");
    midiExportMode = midiExportByChannel ? 0 : 1;
    midiGuitarMode = readDefaultOff ("midiGuitarMode");
    midiOutEnabled = readDefaultOff ("midiOut");
}

void KNGParameterList::declareParameters()
{
    size_t nextFloat = 0, nextFloatLog = 0, nextInt = 0, nextBool = 0;
    auto* table = params.data();

    for (const auto& spec : KVParamSpec::table)
    {
        const juce::String name (spec.shortName);
        const juce::String longName (spec.longName);
        KVParam* param = nullptr;

        switch (spec.kind)
        {
            case KVParamKind::Float:    param = &floatParams.at (nextFloat++); break;
            case KVParamKind::FloatLog: param = &floatLogParams.at (nextFloatLog++); break;
            case KVParamKind::Int:      param = &intParams.at (nextInt++); break;
            case KVParamKind::Bool:     param = &boolParams.at (nextBool++); break;
        }

        if (auto* logParam = dynamic_cast<KVParamFloatLog*> (param))
            logParam->assignParam (name, spec.id, spec.defaultValue, spec.minValue, spec.maxValue, longName, table);
        else
            param->assignParam (name, spec.id, spec.minValue, spec.maxValue, spec.defaultValue, longName,
                                table, spec.ctrlClickResets);

        param->automatable = spec.hostVisible && spec.id < KVParamSpec::numHostCandidates;
    }

    if (nextFloat != floatParams.size() || nextFloatLog != floatLogParams.size()
        || nextInt != intParams.size() || nextBool != boolParams.size())
        throw std::logic_error ("parameter table does not match the parameter objects");
    for (int id = 0; id < numParameters; ++id)
        if (params[(size_t) id] == nullptr || params[(size_t) id]->paramId != id)
            throw std::logic_error ("parameter table has a gap at id " + std::to_string (id));

    // The riff page's theme is fixed; the dispatch ignores the id.
    params[riffThemeId]->store (1.0f);

    // The engine keeps these two in other units than their widgets and the host.
    static_cast<KVParamFloat*> (params[muteDepthId])->setStorageScale (1000.0f);
    static_cast<KVParamFloat*> (params[velSensitivityId])->setStorageScale (100.0f);

    for (int id = 0; id < numParameters; ++id)
        engineValues[(size_t) id] = params[(size_t) id]->getValue();

    // A chord slot's position 3 is the user's own fingering, which banks and
    // states carry: the slot keeps it (and its frets) instead of a preset one.
    for (int slot = 0; slot < KNGChordSlots::numSlots; ++slot)
        params[(size_t) (KNGChordSlots::firstPositionId + slot)]->maxValue = (float) KVChordV1::userPosition;

    // Taken before any default is applied, so both start at 0.
    savedPlayMode = params[playModeId]->getValue();
    savedAutoLegato = params[autoLegatoId]->getValue();
    capoLogic = 1;
}

void KNGParameterList::setInstanceDefaults()
{
    auto& info = LocalAppInfo::getInstance();

    tuneSaved = true;
    pageName = "main";

    defaultChordFile.folder = info.getChordPath();
    defaultChordFile.name = "Default";
    defaultChordFile.author = "Korvane";
    defaultChordFile.categoryIndex = 0;
    defaultChordFile.key = 0;
    defaultChordFile.unmodified = true;

    for (size_t i = 0; i < defaultPatterns.size(); ++i)
    {
        auto& pattern = defaultPatterns[i];
        pattern.folder = info.getPatternPath();
        pattern.name = "Default " + juce::String ((int) i + 1);   // as first start installs them
        pattern.timeSignature = 2;
        pattern.quantize = 2;
        pattern.bpm = 120;
    }

    defaultRiff.folder = info.getRiffPath();
    defaultRiff.name = "Default";
    defaultRiff.timeSignature = 2;
    defaultRiff.quantize = 2;
    defaultRiff.tempo = 120;

    chordPath = info.getChordPath();
    patternPath = info.getPatternPath();
    strumNoteVelocity = 90;
    riffPath = defaultRiff.folder;
    defaultTabPath = info.getTabPath() + "/Welcome.gpx";
    ampPageView = 0;

    // Default MIDI bindings: pitch wheel, modulation wheel, volume, pan, hold pedal.
    midiControllerMap[3] = 16;
    midiControllerMap[4 + 1] = 17;
    midiControllerMap[4 + 7] = 2;
    midiControllerMap[4 + 10] = 3;
    midiControllerMap[4 + 64] = 307;
}

void KNGParameterList::wireParameters()
{
    for (int id = 0; id < numParameters; ++id)
    {
        auto* param = params[(size_t) id];
        nameToIndex[param->shortName.toLowerCase()] = id;
        param->ownerList = this;
        param->setCallback = [this] (int paramId, float value) { doSetParameter (paramId, value); };
    }
}

//==============================================================================
float KNGParameterList::getParameter (int id) const
{
    const auto* param = getParam (id);
    if (param == nullptr || id == numHostParamsId)
        return 0.0f;

    if (param->kind == KVParamKind::Bool)
    {
        if (param->getValue() > 0.5f)
            return 1.0f;
        return KVParamSpec::table[(size_t) id].offReadsMinusOne ? -1.0f : 0.0f;
    }
    return param->getValue();
}

void KNGParameterList::setParameter (int id, float value)
{
    doSetParameter (id, value);
}

void KNGParameterList::doSetParameter (int id, float value)
{
    auto* param = getParam (id);
    if (param == nullptr || id == riffThemeId || id == numHostParamsId)
        return;
    if (id == tabTrackId)
        followTrackCount();
    if (! param->sanitise (value))
        return;

    // Off the audio thread, a change that acts on what the audio thread
    // renders with stores its value at once (every reader sees it) and leaves
    // its side effects to the audio thread, which runs them in order at the
    // end of the next block. Before the first prepareToPlay nothing renders yet.
    if (changesEngine (id) && mustWaitForEngine())
    {
        if (holdDuringRestore (*param, id, value))
            return;
        moveValuesAtOnce (id, value);
        buildAhead (id, value);
        param->store (value);
        pendingChanges.post (id, value, loadingState);
        return;
    }
    if (isAudioThread() && ! drainsPendingChanges())
    {
        applyOnAudioThread (*param, id, value);
        return;
    }
    if (holdDuringRestore (*param, id, value))
        return;

    applyParameterChange (id, value, getParameter (id), loadingState);
}

void KNGParameterList::applyOnAudioThread (KVParam& param, int id, float value)
{
    // Counted until applied: a restore that starts now waits for it first,
    // rather than building the engine under it.
    const DirectChange counted (*this);
    if (holdDuringRestore (param, id, value))
        return;
    postHeldDuringRestore();
    // An older change of the parameter still waits (another thread made it):
    // applied now, this one would be overwritten by it at the end of the
    // block. It waits behind it instead: the last value made is the one
    // that plays.
    if (pendingChanges.isPending (id))
    {
        param.store (value);
        pendingChanges.post (id, value, false);
        return;
    }
    applyParameterChange (id, value, getParameter (id), loadingState);
}

bool KNGParameterList::holdDuringRestore (KVParam& param, int id, float value)
{
    // Whatever kind of value it is: the restore sets values it applies at
    // once as well as those it leaves to the engine, and either would
    // overwrite a change sent after it began.
    if (! inPlaceRestore.load() || restoringThread.load() == juce::Thread::getCurrentThreadId())
        return false;
    param.store (value);
    // The restore's number before the value: a reader that sees this value
    // sees its number (or a later one with a later value).
    heldInRestore[(size_t) id].store (restoreNumber.load());
    heldDuringRestore.offer (id, value);
    return true;
}

void KNGParameterList::postHeldDuringRestore()
{
    if (inPlaceRestore.load() || ! heldDuringRestore.takeAnyOffered())
        return;
    const auto latest = restoreNumber.load();
    for (int id = 0; id < numParameters; ++id)
    {
        if (! heldDuringRestore.isOwed (id))
            continue;
        const float value = heldDuringRestore.claim (id);
        // Held during a restore that another one followed before any block:
        // sent before that one began, so its value stands, unless it left
        // the parameter as the held change set it.
        if (heldInRestore[(size_t) id].load() != latest && ! stillHolds (*params[(size_t) id], value))
            continue;
        pendingChanges.post (id, value, false);
    }
}

bool KNGParameterList::stillHolds (const KVParam& param, float value)
{
    return param.equalsStored (value) || std::abs (param.getValue() - value) <= 1.0e-6f * std::abs (value);
}

KNGParameterList::DirectChange::DirectChange (KNGParameterList& l) : list (l)
{
    list.directChanges.fetch_add (1);
}

KNGParameterList::DirectChange::~DirectChange()
{
    list.directChanges.fetch_sub (1);
}

void KNGParameterList::beginInPlaceRestore()
{
    // The audio thread's changes from here on are held until the restore is
    // in; one it has begun already ends first (both sides sequentially
    // consistent: either it sees the mark, or the restore sees its count).
    // Its own changes are the restore's, never held; changes held during an
    // earlier restore and not yet applied carry that one's number.
    restoringThread.store (juce::Thread::getCurrentThreadId());
    restoreNumber.fetch_add (1);
    inPlaceRestore.store (true);
    while (directChanges.load() != 0)
        std::this_thread::yield();
}

void KNGParameterList::endInPlaceRestore()
{
    inPlaceRestore.store (false);
    restoringThread.store (nullptr);
}

bool KNGParameterList::drainsPendingChanges() const
{
    return drainingThread.load() == juce::Thread::getCurrentThreadId();
}

void KNGParameterList::followTrackCount()
{
    // A song may hold more tracks than the declared range; the editor and the
    // state read the range from the parameter, so it follows the song.
    const int tracks = tabPlayer != nullptr ? tabPlayer->numTracks.load() : 0;
    params[(size_t) tabTrackId]->maxValue = tracks > 0 ? (float) (tracks - 1) : KVParamSpec::table[(size_t) tabTrackId].maxValue;
}

bool KNGParameterList::mustWaitForEngine() const
{
    return prepareState == 1 && pluginController != nullptr && ! isAudioThread();
}

bool KNGParameterList::buildsElsewhere() const
{
    // An offline render builds where the change is applied: the same output on every run.
    return buildWorker != nullptr && prepareState == 1 && isAudioThread() && ! noBlockRuns
        && ! (pluginApi != nullptr && pluginApi->isHostNonRealtime());
}

void KNGParameterList::applyPostedChange (int id, float value, bool loading)
{
    if (getParam (id) != nullptr && id != riffThemeId && id != numHostParamsId)
        applyParameterChange (id, value, engineValues[(size_t) id], loading);
}

void KNGParameterList::applyPendingChanges()
{
    const AudioThreadScope audioThread;
    // The effects of waiting changes may set other parameters: those apply
    // at once, as part of the change that set them.
    auto* const previous = drainingThread.exchange (juce::Thread::getCurrentThreadId());
    retryHeadBuild();
    postHeldDuringRestore();
    int key = 0;
    float value = 0.0f;
    bool loading = false;
    for (int n = 0; n < 2 * KVPendingChanges::maxKeys && pendingChanges.take (key, value, loading); ++n)
        applyPendingChange (key, value, loading);
    drainingThread.store (previous);
}

void KNGParameterList::retryHeadBuild()
{
    if (headToBuild == nullptr)
        return;
    if (buildsElsewhere())
    {
        postHeadBuild();
        return;
    }
    // No block runs (or an offline render): built here, as a change here would.
    auto* head = std::exchange (headToBuild, nullptr);
    head->wantTables();
}

void KNGParameterList::applyPendingChangesWhileNoBlockRuns()
{
    const juce::ScopedValueSetter<bool> inPlace (noBlockRuns, true);
    applyPendingChanges();
}

void KNGParameterList::applyPendingChange (int key, float value, bool loading)
{
    if (key == articulationKey)
        applyArticulation ((int) value);
    else if (key == positionKey)
        applyCapoPosition ((int) value);
    else if (key >= firstLoadStepKey)
        applyLoadStep ((LoadStep) (key - firstLoadStepKey));
    else if (key >= firstChordSlotKey)
        setChord (key - firstChordSlotKey, true);
    else
    {
        applyingPostedId = key;
        applyPostedChange (key, value, loading);
        applyingPostedId = -1;
    }
}

void KNGParameterList::runLoadStep (LoadStep step)
{
    if (mustWaitForEngine())
        pendingChanges.post (firstLoadStepKey + (int) step, 0.0f, true);
    else
        applyLoadStep (step);
}

void KNGParameterList::applyLoadStep (LoadStep step)
{
    switch (step)
    {
        case LoadStep::eqBegins:     if (fxRack != nullptr) fxRack->beginEQLoad (buildsElsewhere()); break;
        case LoadStep::eqEnds:       if (fxRack != nullptr) fxRack->endEQLoad (buildsElsewhere()); break;
        case LoadStep::reverbEnds:   if (fxRack != nullptr) fxRack->endReverbLoad (buildsElsewhere()); break;
        case LoadStep::mixerFollows: updateAmpChannelStatus(); break;
    }
}

int KNGParameterList::findParameterId (const juce::String& shortName) const
{
    const auto found = nameToIndex.find (shortName.toLowerCase());
    return found != nameToIndex.end() ? found->second : -1;
}

//==============================================================================
void KNGParameterList::initParams (Kgrt3AudioProcessor* processor)
{
    if (processor != nullptr)
        initParams (static_cast<juce::AudioProcessor&> (*processor));
}

void KNGParameterList::initParams (juce::AudioProcessor& processor)
{
    for (int id = 0; id < numParameters; ++id)
        setParameter (id, params[(size_t) id]->defaultValue);

    // The generators start on the list's content: every chord slot built from
    // its parameters, the strummer on the chord in use, the sequencer on the
    // chosen pattern, the riffer on the riff page's riff.
    for (int slot = 0; slot < KNGChordSlots::numSlots; ++slot)
        chordSlots.rebuild (slot);
    if (ctrlModule != nullptr)
        ctrlModule->setChordProvider (&chordSlots);
    if (sequencer != nullptr)
        sequencer->pattern = &strumPatterns[(size_t) juce::jlimit (0, 7, (int) getParameter (406))];
    followActiveChord();
    if (riffer != nullptr && riffer->editedRiff == nullptr)
        riffer->editedRiff = &currentRiff;
    if (instrument != nullptr)
        instrument->stringChannels = playState.midiGuitarChannels.data();

    // The generators take their start-up state from these values in their
    // own cases of the dispatch; the racks start at the default rate.
    if (fxRack != nullptr)
        fxRack->reInit (true);
    if (ampRack != nullptr)
        ampRack->reset();

    // Host parameter index order is id order.
    for (int id = 0; id < KVParamSpec::numHostCandidates; ++id)
    {
        auto* param = params[(size_t) id];
        if (param->automatable && param->hostParameter == nullptr)
            processor.addParameter (param->createHostAdaptor().release());
    }
}

void KNGParameterList::initParamsThatNeedSR()
{
    if (fxRack != nullptr)
        fxRack->reInit (false);
    if (ampRack != nullptr)
        ampRack->reset();
}

void KNGParameterList::beginParameterChangeGesture (int id)
{
    if (id < 0 || id >= KVParamSpec::numHostCandidates)
        return;
    auto* param = params[(size_t) id];
    if (param->hostParameter == nullptr || param->gestureRunning.exchange (true))
        return;
    param->hostParameter->beginChangeGesture();
}

void KNGParameterList::endParameterChangeGesture (int id)
{
    if (id < 0 || id >= KVParamSpec::numHostCandidates)
        return;
    auto* param = params[(size_t) id];
    if (param->hostParameter == nullptr || ! param->gestureRunning.exchange (false))
        return;
    param->hostParameter->endChangeGesture();
}

//==============================================================================
const juce::StringArray* KNGParameterList::getChoiceNames (int id) const
{
    switch (id)
    {
        case 206: return &AMP_HEAD_NAMES;
        case 281: case 282: return &AMP_MIC_NAMES;
        case 283: return &AMP_CABINET_NAMES;
        case soundModeId: return &soundModeNames;
        case 436: case 437: case 440: case 442: return &AMP_PEDAL_NAMES;
        default: return nullptr;
    }
}

juce::String KNGParameterList::convertParameterToString (int id, float value) const
{
    if (const auto* names = getChoiceNames (id))
        return (*names)[juce::jlimit (0, names->size() - 1, (int) value)];
    return juce::String (value);
}

bool KNGParameterList::convertStringToParameter (int id, const juce::String& text, float& value) const
{
    if (id == soundModeId)
    {
        value = (float) KVStateDocument::readSoundMode (soundModeNames, text.trim());
        return true;
    }
    if (const auto* names = getChoiceNames (id))
    {
        value = (float) KVStateDocument::readChoiceIgnoringCase (*names, text.trim());
        return true;
    }
    // A text that does not start with a number reads 0, as a number does
    // that runs on into letters ("12dB" reads 12).
    value = (float) KVUserFileXml::parseDouble (text);
    return std::isfinite (value);
}

std::unique_ptr<juce::XmlElement> KNGParameterList::saveState()
{
    return KVStateDocument::create (*stateAccess);
}

bool KNGParameterList::loadState (const juce::XmlElement* state)
{
    // The root's tag is not read: a document under another root sets what
    // its elements hold, as the product's own would.
    if (state == nullptr)
        return false;

    // A load stops the riff player and does not start it again (a change of
    // its own, before the load, so that it reaches the engine ahead of the
    // loaded values).
    if (clockOn (riffer))
        setParameter (409, 0.0f);

    loadingState = true;
    // The EQ bands are rebuilt and the reverb's response reloaded once, after
    // all of their parameters.
    runLoadStep (LoadStep::eqBegins);
    KVStateDocument::apply (*state, *stateAccess);
    runLoadStep (LoadStep::eqEnds);
    runLoadStep (LoadStep::reverbEnds);
    // The mixer's solos and mutes were only stored while loading.
    runLoadStep (LoadStep::mixerFollows);
    // An open editor takes the database selection and everything the
    // state brought in over again.
    raiseFlag (kgFlagDatabaseSelected);
    loadingState = false;
    return true;
}

KVPresetManager* KNGParameterList::getPresetManager (PresetType type) const
{
    if (type != tuningPreset)
        return (unsigned) type < (unsigned) numPresetTypes ? presetManagers[(size_t) type].get() : nullptr;

    // The tuning library of the database in use.
    auto& info = LocalAppInfo::getInstance();
    const juce::String current (instrument != nullptr ? juce::String (instrument->dbName) : juce::String());
    for (int db = 0; db < (int) tuningManagers.size(); ++db)
        if (current == juce::String (info.getSupportedDBName (db)))
            return tuningManagers[(size_t) db].get();
    return tuningManagers.empty() ? nullptr : tuningManagers.front().get();
}

void KNGParameterList::setControllerRow (int row, int id)
{
    if (row < 0 || row >= numMidiSources)
        return;
    if (! mustWaitForEngine())
    {
        KVParameterList::setControllerRow (row, id);
        return;
    }
    KGEngineCommand command;
    command.kind = KGEngineCommand::setControllerRow;
    command.row = row;
    command.value = id;
    pluginController->postEngineCommand (command);
}

void KNGParameterList::requestControllerLearn (int id)
{
    if (! mustWaitForEngine())
    {
        KVParameterList::requestControllerLearn (id);
        return;
    }
    KGEngineCommand command;
    command.kind = KGEngineCommand::setLearnPending;
    command.value = id;
    pluginController->postEngineCommand (command);
}

KVPresetManager* KNGParameterList::getTuningManager (int database) const
{
    return database >= 0 && database < (int) tuningManagers.size() ? tuningManagers[(size_t) database].get() : nullptr;
}

bool KNGParameterList::loadTab (const juce::String& path)
{
    if (tabPlayer == nullptr || path.isEmpty() || ! tabPlayer->load (path))
        return false;
    const juce::ScopedLock lock (tabPathLock);
    tabPath = path;
    return true;
}

juce::String KNGParameterList::getTabPath() const
{
    const juce::ScopedLock lock (tabPathLock);
    return tabPath;
}

bool KNGParameterList::loadChords (KVChordFile file)
{
    KVChordBankData bank;
    bank.folder = file.folder;
    bank.name = file.name;
    if (! KVChordBankFile::load (bank))
        return false;

    applyChordBank (bank);
    currentChordFile = file;
    currentChordFile.author = bank.author;
    currentChordFile.categoryIndex = bank.category;
    currentChordFile.key = bank.key;
    currentChordFile.unmodified = true;
    return true;
}

KVChordSlotData KNGParameterList::recogniseUserChord (const KVChordSlotData& slot) const
{
    if (slot.type != KNGChordSlots::userType)
        return slot;

    // The fingering names the chord it sounds on the strings as they are tuned now.
    int openPitches[6];
    for (int s = 0; s < 6; ++s)
        openPitches[s] = KNGGuitarTables::GB_OPEN_STRING_NOTES[(size_t) s] + (int) getParameter (300 + s);
    KVChordV1 chord;
    std::copy (slot.frets.begin(), slot.frets.end(), chord.frets);
    chord.updateChordFromChordmap (openPitches);

    auto recognised = slot;
    const int root = NOTE_NAMES.indexOf (chord.rootName);
    const int type = CHORD_TYPE_NAMES.indexOf (chord.typeName);
    if (root < 0 || type < 0)
        return slot;
    recognised.root = root;
    recognised.type = type;
    recognised.position = chord.position;
    return recognised;
}

void KNGParameterList::applyChordBank (const KVChordBankData& bank)
{
    // The parameters first, stored without rebuilding (a load), then each slot.
    const bool wasLoading = loadingState;
    loadingState = true;
    for (int i = 0; i < KVChordBankData::numSlots; ++i)
    {
        const auto data = recogniseUserChord (bank.slots[(size_t) i]);
        setParameter (KNGChordSlots::firstRootId + i, (float) data.root);
        setParameter (KNGChordSlots::firstTypeId + i, (float) data.type);
        setParameter (KNGChordSlots::firstPositionId + i, (float) data.position);
    }
    setParameter (29, (float) bank.key);   // the bank's transposition, without transposing again
    loadingState = wasLoading;

    // A user chord's frets come with the bank (plain stores the strummer may
    // read meanwhile); the names and preset frets are rebuilt where the
    // strummer reads them: here before the engine runs, else on the audio thread.
    const bool wait = mustWaitForEngine();
    for (int i = 0; i < KVChordBankData::numSlots; ++i)
    {
        for (size_t s = 0; s < 6; ++s)
            chordSlots[i].frets[s] = bank.slots[(size_t) i].frets[s];
        if (wait)
            pendingChanges.post (firstChordSlotKey + i, 0.0f, true);
        else
            setChord (i, true);
    }
}

KVChordBankData KNGParameterList::getChordBank() const
{
    KVChordBankData bank;
    bank.folder = currentChordFile.folder;
    bank.name = currentChordFile.name;
    bank.author = currentChordFile.author;
    bank.category = currentChordFile.categoryIndex;
    bank.key = (int) getParameter (29);
    for (int i = 0; i < KVChordBankData::numSlots; ++i)
    {
        auto& data = bank.slots[(size_t) i];
        data.root = (int) getParameter (KNGChordSlots::firstRootId + i);
        data.type = (int) getParameter (KNGChordSlots::firstTypeId + i);
        data.position = (int) getParameter (KNGChordSlots::firstPositionId + i);
        for (size_t s = 0; s < 6; ++s)
            data.frets[s] = chordSlots[i].frets[s];
    }
    return bank;
}

namespace
{
// The riff and pattern files have records of their own; these copy the
// fields the two records share, in either direction.
template <typename From, typename To>
void copyRiffNoteFields (const From& from, To& to)
{
    to.kind = from.kind;
    to.velocity = from.velocity;
    to.offVelocity = from.offVelocity;
    to.begin = from.begin;
    to.end = from.end;
    to.articulation = from.articulation;
    to.fret = from.fret;
    to.legato = from.legato;
    to.expressionPosition = from.expressionPosition;
    to.bendType = from.bendType;
    for (const auto& p : from.bendPoints)
        to.bendPoints.push_back ({ p.position, p.value });
    to.vibratoType = from.vibratoType;
    to.vibratoPercentage = from.vibratoPercentage;
    to.durationPercentage = from.durationPercentage;
    to.strumTime = from.strumTime;
    to.chordRoot = from.chordRoot;
    to.chordType = from.chordType;
    to.chordPosition = from.chordPosition;
}

template <typename From, typename To>
void copyRiffHeader (const From& from, To& to)
{
    to.folder = from.folder;
    to.name = from.name;
    to.saved = from.saved;
    to.author = from.author;
    to.category = from.category;
    to.measures = from.measures;
    to.timeSignature = from.timeSignature;
    to.quantize = from.quantize;
    to.tempo = from.tempo;
    to.key = from.key;
    to.type = from.type;
    to.rating = from.rating;
    to.chord = from.chord;
}

template <typename From, typename To>
void copyPatternHeader (const From& from, To& to)
{
    to.folder = from.folder;
    to.name = from.name;
    to.saved = from.saved;
    to.author = from.author;
    to.category = from.category;
    to.timeSignature = from.timeSignature;
    to.quantize = from.quantize;
    to.bpm = from.bpm;
}

KVRiffNote toRiffNote (const KVRiffNoteData& d, int lane)
{
    KVRiffNote n;
    copyRiffNoteFields (d, n);
    n.lane = lane;
    n.downStroke = d.down;
    return n;
}

KVRiffNoteData toRiffNoteData (const KVRiffNote& n)
{
    KVRiffNoteData d;
    copyRiffNoteFields (n, d);
    d.lane = n.lane;
    d.down = n.downStroke;
    return d;
}
} // namespace

void KNGParameterList::setStrumPattern (int slot, const KVPatternData& data)
{
    if (slot < 0 || slot >= (int) strumPatterns.size())
        return;
    auto& target = strumPatterns[(size_t) slot];
    copyPatternHeader (data, target);
    target.notes.clear();
    for (const auto& n : data.notes)
        target.notes.push_back ({ n.note, n.velocity, n.begin, n.end });
    publishPattern (slot);
}

KVPatternData KNGParameterList::getStrumPattern (int slot) const
{
    KVPatternData data;
    if (slot < 0 || slot >= (int) strumPatterns.size())
        return data;
    const auto& source = strumPatterns[(size_t) slot];
    copyPatternHeader (source, data);
    for (const auto& n : source.notes)
        data.notes.push_back ({ n.note, n.velocity, n.begin, n.end });
    return data;
}

bool KNGParameterList::loadPattern (KVSEQPattern pattern)
{
    KVPatternData data;
    data.folder = pattern.folder;
    data.name = pattern.name;
    if (! KVPatternFile::load (data))
        return false;

    setStrumPattern (juce::jlimit (0, (int) strumPatterns.size() - 1, (int) getParameter (406)), data);
    reapplyPatternSync();
    raiseFlag (kgFlagPatternLoaded);

    // A running sequencer starts over with the new pattern.
    if (clockOn (sequencer))
    {
        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::SequencerOn;
        queueCtrlMsg (msg);
    }
    return true;
}

void KNGParameterList::reapplyPatternSync()
{
    setParameter (30, getParameter (30));
}

void KNGParameterList::publishPattern (int slot)
{
    if (slot < 0 || slot >= (int) strumPatterns.size())
        return;

    patternSnapshots.publish ((size_t) slot, std::make_shared<KVSEQPattern> (strumPatterns[(size_t) slot]));

    // The pattern playing now also goes through the sequencer's own hand-over.
    if (sequencer != nullptr && sequencer->pattern == &strumPatterns[(size_t) slot])
        sequencer->notifyPatternChanged();
}

bool KNGParameterList::loadRiff (KVRiff riff)
{
    KVRiffData data;
    data.folder = riff.folder;
    data.name = riff.name;
    if (! KVRiffFile::load (data))
        return false;
    setRiff (data);

    // A playing riff starts over with the new one.
    if (clockOn (riffer))
    {
        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::RiffOn;
        queueCtrlMsg (msg);
    }
    return true;
}


void KNGParameterList::setRiff (const KVRiffData& data)
{
    KVRiff riff;
    copyRiffHeader (data, riff);
    for (int lane = 0; lane < 6; ++lane)
        for (const auto& n : data.strings[(size_t) lane])
            riff.lanes[(size_t) lane].push_back (toRiffNote (n, lane));
    for (const auto& n : data.fx)
        riff.lanes[KVRiff::fxList].push_back (toRiffNote (n, KVRiffer::fxLane));
    for (const auto& n : data.strum)
        riff.lanes[KVRiff::strumList].push_back (toRiffNote (n, KVRiffer::strumLane));
    currentRiff = std::move (riff);

    if (riffer != nullptr)
    {
        // The riffer edits the page's riff and plays a copy of it; its grid
        // follows the riff as the sync toggle's case sets it, worked out here
        // where the riff was read and handed to the clock (see KVGridClock).
        riffer->editedRiff = &currentRiff;
        riffer->riffInital (true);
        riffer->applySyncToggle (getParameter (41) > 0.5f, bpm);
    }
    raiseFlag (kgFlagRiffChanged);
}

KVRiffData KNGParameterList::getRiffData() const
{
    KVRiffData data;
    copyRiffHeader (currentRiff, data);
    for (int lane = 0; lane < 6; ++lane)
        for (const auto& n : currentRiff.lanes[(size_t) lane])
            data.strings[(size_t) lane].push_back (toRiffNoteData (n));
    for (const auto& n : currentRiff.lanes[KVRiff::fxList])
        data.fx.push_back (toRiffNoteData (n));
    for (const auto& n : currentRiff.lanes[KVRiff::strumList])
        data.strum.push_back (toRiffNoteData (n));
    return data;
}
