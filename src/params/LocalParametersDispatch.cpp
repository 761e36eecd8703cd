// The cases of the parameter dispatch: what a change of each id does to the
// control module, the generators, the tab player and the instrument.
//
// Every case runs the store step of its parameter and its own side effects.
// Changes made off the audio thread reach these cases through the
// controller's engine-command queue (see doSetParameter), so the objects the
// audio thread renders with are only changed on that thread, or before the
// engine first runs.

#include "params/LocalParameters.h"
#include "engine/KVModControl.h"
#include "fx/KVFxModuleV1.h"
#include "control/KNGGuitarTables.h"
#include "control/LocalCtrlModule.h"
#include "engine/KVEnvelopeConfig.h"
#include "engine/KVInstrument.h"
#include "engine/KVSamplePool.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVUtility.h"
#include "plugin/KVConfigurator.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalPluginController.h"

#include <cstdio>
#include <cmath>

namespace
{
enum Id : int
{
    idDoublingWidth = 8, idDoubling = 9, idCapo = 15, idPitchBend = 16, idVibrato = 17,
    idStrumToggle = 18, idStrumTime = 20, idStrumTimeHumanise = 26, idStrumVelocityHumanise = 27, idChordMode = 28,
    idTranspose = 29, idSeqSync = 30, idSeqSwing = 31, idSeqQuantize = 32, idSeqTimeSig = 33,
    idRiffMetronome = 35, idRiffSwing = 36, idRiffVelHum = 37, idRiffVelProp = 38, idRiffInsertVel = 39,
    idRiffDuration = 40, idRiffSync = 41, idRiffMetronomeSound = 46, idRiffMetronomeVel = 47,
    idDiceNumbers = 48, idDiceKey = 49, idDiceStyle = 50, idDiceVelVar = 51, idDiceRecord = 52,
    idTabSync = 53, idTabLoop = 54, idTabVelProp = 55, idTabVelHum = 56, idTabSwing = 57, idTabStrumTimeProportion = 58, idTabStrumTimeFixed = 59,
    idTuner0 = 300, idTuner5 = 305, idHoldPedal = 307, idPlayMode = 308, idAutoLegato = 309,
    idBendRange = 311, idModPitchRange = 313, idModTime = 315, idCycleMode = 317, idPedalNoise = 319,
    idCapoLogic = 320,
    idChordPage = 405, idPatternIndex = 406, idTempoMode = 407, idSeqPlay = 408, idRiffPlay = 409,
    idTabPlay = 410, idTabFollowHost = 411, idTabTrack = 412,
    idMasterTune = 413, idMaxVoices = 414, idVelSensitivity = 415
};

constexpr int noiseWheelUp = 49;      // wheel sounds of the common database
constexpr int noiseWheelDown = 48;
constexpr int noisePedalRelease = 19;
constexpr int sustainKeySwitch = 24;

/** A threshold crossing of a wheel between two values. */
bool crosses (float from, float to, float threshold)
{
    return (to > threshold && from <= threshold) || (to < threshold && from >= threshold);
}
} // namespace

//==============================================================================
bool KNGParameterList::changesEngine (int id)
{
    switch (id)
    {
        case idDoublingWidth: case idDoubling: case idCapo: case idPitchBend: case idVibrato:
        case idStrumToggle: case idStrumTimeHumanise: case idStrumVelocityHumanise: case idChordMode:
        case idTranspose: case idSeqSync: case idSeqSwing: case idSeqQuantize: case idSeqTimeSig:
        case idRiffMetronome: case idRiffSwing: case idRiffVelHum: case idRiffVelProp: case idRiffInsertVel:
        case idRiffDuration: case idRiffSync: case idRiffMetronomeSound: case idRiffMetronomeVel:
        case idDiceNumbers: case idDiceKey: case idDiceStyle: case idDiceVelVar: case idDiceRecord:
        case idTabSync:
        case idHoldPedal: case idCycleMode: case idCapoLogic:
        case idPatternIndex: case idTempoMode: case idSeqPlay: case idRiffPlay: case idTabPlay:
        case idTabFollowHost: case idTabTrack: case idMasterTune: case idVelSensitivity: case idMaxVoices:
            return true;
        default:
            break;
    }
    if (id >= idTuner0 && id <= idTuner5)
        return true;
    // The effects rack (60..204) and the amplifier rack with its pedals and
    // mixer (205..297, 426..462).
    if ((id >= 60 && id < 298) || (id >= 426 && id < 463))
        return true;
    // Chord slots and the chord selection; the page (405) and the detection
    // ranges (402, 403) only hold values.
    return (id >= KNGChordSlots::firstRootId && id <= 401) || id == KNGChordSlots::chordIndexId;
}

void KNGParameterList::applyParameterChange (int id, float value, float old, bool loading)
{
    engineValues[(size_t) id] = value;
    if (id == panId)
    {
        store (id, value);
        applyPan (getParameter (panId));
    }
    else if (id < 18)
        applyMainChange (id, value, old, loading);
    else if (id == idChordMode || id == idTranspose)
        applyChordChange (id, value, old, loading);
    else if (id < 34)
        applyStrumChange (id, value, loading);
    else if (id < 60)
        applyRiffTabChange (id, value);
    else if (id < 205)
        applyEffectsChange (id, value);
    else if (id < 298 || (id >= 426 && id < 463))
        applyAmpChange (id, value, loading);
    else if (id >= 327 && id < 406)
        applyChordChange (id, value, old, loading);
    else if (id >= 406 && id <= 412)
        applyPlayToggle (id, value, loading);
    else if (id >= 413 && id <= 425)
        applyEngineSetting (id, value);
    else
        applyPlayingChange (id, value, old, loading);
}

void KNGParameterList::applyPan (float value)
{
    // Balance law: the side away from the pan position is turned down.
    if (value > 0.0f)
    {
        panGainLeft.store (std::abs (1.0f - value / 100.0f));
        panGainRight.store (1.0f);
    }
    else
    {
        panGainLeft.store (1.0f);
        panGainRight.store (std::abs (1.0f + value / 100.0f));
    }
}

//==============================================================================
// Shared steps.

void KNGParameterList::store (int id, float value)
{
    // A newer value of the change being applied already waits: it stays.
    if (id == applyingPostedId.load (std::memory_order_relaxed) && pendingChanges.isPending (id))
        return;
    if (auto* param = getParam (id))
        param->store (value);
}

void KNGParameterList::setFromAudio (int id, float value)
{
    // Through the processor, so the widgets of the other parameter are flagged too.
    if (pluginApi != nullptr)
        pluginApi->setParameterFromAudio (id, value);
    else
        setParameter (id, value);
}

void KNGParameterList::releaseSoundingVoices()
{
    if (instrument == nullptr)
        return;
    // The voice pool releases what sounds; the message never passes the control module.
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::ReleaseAll;
    msg.resolved = true;
    instrument->audioModule.configVoices (msg);
}

void KNGParameterList::queueCtrlMsg (const KVCtrlMsg& msg)
{
    if (pluginController != nullptr)
        pluginController->postCtrlMsg (msg);
}

void KNGParameterList::queueNoiseNote (int groupId)
{
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext.groupId = groupId;
    msg.ext.note = 0;
    msg.ext.velocity = 80;
    msg.resolved = true;
    // A wheel moved by a controller while a block runs sounds its noise at
    // the controller's frame, as a note would; between blocks, and from
    // other threads, the noise waits for the end of the block like every
    // other message.
    if (instrument != nullptr && isAudioThread() && instrument->isInHostBlock())
    {
        instrument->convertMessageToMidi (msg);
        instrument->audioModule.configVoices (msg);
        return;
    }
    queueCtrlMsg (msg);
}

void KNGParameterList::queueMidiEvent (int status, int data1, int data2)
{
    if (pluginController == nullptr)
        return;
    auto event = KVEngineRoad::makeEvent (status, data1, data2);
    event.samplePosition = -1;
    event.reserved = 0;
    event.tag = -1;
    pluginController->postMidiEvent (event);
}

void KNGParameterList::raiseFlag (int flag)
{
    // The controller raises flags only while an editor is open.
    if (pluginController != nullptr)
        pluginController->raiseGuiFlag (flag);
}

bool KNGParameterList::editorOpen() const
{
    // The controller's note of it, taken on the message thread: this runs on
    // any thread, and the framework's editor pointer changes under it there.
    return pluginController != nullptr && pluginController->hasEditor();
}

bool KNGParameterList::clockOn (const KVClock* clock)
{
    return clock != nullptr && clock->isOn();
}

void KNGParameterList::stopGeneratorClock (KVClock* clock)
{
    if (clock == nullptr || ! clock->isOn())
        return;
    // Only the on flag: the clock may be the one whose hit is running now
    // (a pattern note that is a pattern key); the instrument unlinks it at
    // its next tick. The dispatch runs where the clocks are owned (the audio
    // thread, or any thread before the first prepareToPlay).
    clock->turnOff();
}

double KNGParameterList::patternTempoRatio() const
{
    if (sequencer == nullptr)
        return 1.0;
    return sequencer->stepFor (getParameter (idSeqSync) > 0.5f, (int) getParameter (idTempoMode), bpm);
}

void KNGParameterList::pointStrummerAtActiveChord()
{
    if (strummer != nullptr)
        strummer->chord.store (&chordSlots[chordSlots.activeSlotIndex()]);
}

void KNGParameterList::moveCapoWindow (int wanted)
{
    const int capo = (int) getParameter (idCapo);
    const int limit = getParameter (idCapoLogic) > 0.5f ? 18 : 10;
    playState.capoPosition = wanted < capo ? capo : juce::jmin (wanted, limit);
    if (ctrlModule != nullptr)
        ctrlModule->placer().recomputeWindow();
    raiseFlag (kgFlagFretBoard);
}

void KNGParameterList::applyArticulation (int code)
{
    if (mustWaitForEngine())
    {
        pendingChanges.post (articulationKey, (float) code, loadingState);
        return;
    }
    if (ctrlModule != nullptr)
        ctrlModule->setArticulation (code);
    else if (code >= artSustain && code <= artHammerPull)
        playState.articulationCode = code;
}

void KNGParameterList::applyCapoPosition (int fret)
{
    if (mustWaitForEngine())
    {
        pendingChanges.post (positionKey, (float) juce::jmax (0, fret), loadingState);
        return;
    }
    playState.capoPosition = juce::jmax (0, fret);
    if (ctrlModule != nullptr)
        ctrlModule->placer().recomputeWindow();
    raiseFlag (kgFlagFretBoard);
}

int KNGParameterList::getArticulation() const
{
    const int waiting = (int) pendingChanges.getValue (articulationKey);
    if (pendingChanges.isPending (articulationKey) && waiting >= artSustain && waiting <= artHammerPull)
        return waiting;
    return playState.articulationCode;
}

int KNGParameterList::getCapoPosition() const
{
    if (pendingChanges.isPending (positionKey))
        return (int) pendingChanges.getValue (positionKey);
    return playState.capoPosition;
}

//==============================================================================
// Main page (0..17).

void KNGParameterList::applyMainChange (int id, float value, float old, bool loading)
{
    const bool prepared = prepareState == 1;

    switch (id)
    {
        case idDoublingWidth:
            // A new width would move the doubled copy under a sounding note;
            // the same width again (a state restored as it was) leaves it be.
            if (value != old)
                releaseSoundingVoices();
            store (id, value);
            if (fxRack != nullptr)
                fxRack->setDoublingWidth (getParameter (id) / 1000.0f);
            break;

        case idDoubling:
        {
            const bool on = value > 0.5f, wasOn = old > 0.5f;
            if (! on && prepared && wasOn)
                releaseSoundingVoices();
            if (prepared && on && ! wasOn && instrument != nullptr && instrument->activeVoiceCount == 0)
                setFromAudio (idMaxVoices, 128.0f);
            store (id, value);
            if (instrument != nullptr)
                instrument->doubling = on;
            break;
        }

        case idCapo:
            store (id, value);
            if (prepared && ! loading)
            {
                KVCtrlMsg msg;
                msg.type = KVCtrlMsg::ReleaseAllShort;
                queueCtrlMsg (msg);
            }
            // A user's change carries the hand along; a loaded state already
            // gave the hand its place, which only has to stay in the capo's range.
            moveCapoWindow (loading ? playState.capoPosition
                                    : (int) getParameter (idCapo) - (int) old + playState.capoPosition);
            break;

        case idPitchBend:
            applyBend (value, old, loading);
            break;

        case idVibrato:
            applyVibrato (value, old, loading);
            break;

        default:
            store (id, value);
            break;
    }
}

void KNGParameterList::applyBend (float value, float old, bool loading)
{
    if (prepareState == 1 && ! loading
        && (crosses (old, value, 0.75f) || crosses (old, value, -0.75f)))
        queueNoiseNote (old > 0.75f ? noiseWheelDown : noiseWheelUp);
    if (value == old)
        return;

    store (idPitchBend, value);
    if (instrument == nullptr)
        return;
    const double semitones = getParameter (idBendRange) * (double) value;
    if (semitones >= -24.0 && semitones <= 24.0)
        instrument->bendFactor = KVUtility::PowerOf2_[(int) (semitones * 100.0) + 2400];
    else
        instrument->bendFactor = (float) std::pow (2.0, semitones / 12.0);
}

void KNGParameterList::applyVibrato (float value, float old, bool loading)
{
    if (prepareState == 1 && ! loading && crosses (old, value, 0.75f))
        queueNoiseNote (old > 0.75f ? noiseWheelDown : noiseWheelUp);
    if (value == old)
        return;
    store (idVibrato, value);
    // The render loop picks the new wheel up at the next slice.
    if (instrument != nullptr && instrument->modControl != nullptr)
        instrument->modControl->wheelChanged = true;
}

//==============================================================================
// Strummer and strum-pattern sequencer (18..33; 28 and 29 are chord cases).

void KNGParameterList::applyStrumChange (int id, float value, bool loading)
{
    const bool prepared = prepareState == 1;

    switch (id)
    {
        case idStrumToggle:
            store (id, value);
            if (prepared && ! loading && ! clockOn (riffer) && ! clockOn (tabPlayer))
            {
                // The sustain key switch: playing returns to the sustain articulation.
                queueMidiEvent (0x90, sustainKeySwitch, 80);
                queueMidiEvent (0x80, sustainKeySwitch, 80);
                if (ctrlModule != nullptr)
                    ctrlModule->reset();
                if (instrument != nullptr)
                    instrument->reset();
            }
            break;

        case idStrumTimeHumanise:
            store (id, value);
            if (strummer != nullptr)
                strummer->timeHumanize = (int32_t) getParameter (id);
            break;

        case idStrumVelocityHumanise:
            store (id, value);
            if (strummer != nullptr)
                strummer->velocityHumanize = (int32_t) getParameter (id);
            break;

        case idStrumTime:
            store (id, value);
            if (tabPlayer != nullptr)
                tabPlayer->strumTimeMs = (int) getParameter (id);   // a strummed tab beat's time when fixed by the strummer
            break;

        case idSeqSync:
            if (prepared && sequencer != nullptr)
                sequencer->reconfigure (value > 0.5f, (int) getParameter (idSeqTimeSig),
                                        (int) getParameter (idSeqQuantize), (int) getParameter (idTempoMode), bpm, true);
            store (id, value);
            break;

        case idSeqSwing:
            store (id, value);
            if (sequencer != nullptr)
                sequencer->swing = (int32_t) getParameter (id);
            break;

        case idSeqQuantize:
            store (id, value);
            if (prepared && sequencer != nullptr && getParameter (idSeqSync) > 0.5f)
                sequencer->configure (sequencer->timeSignature, (int) getParameter (id));
            break;

        case idSeqTimeSig:
            store (id, value);
            if (prepared && sequencer != nullptr && getParameter (idSeqSync) > 0.5f)
                sequencer->configure ((int) getParameter (id), sequencer->quantize);
            break;

        default:
            store (id, value);
            break;
    }
}

//==============================================================================
// Riff and tab pages (34..59).

void KNGParameterList::applyRiffTabChange (int id, float value)
{
    if (id == idRiffSync)
    {
        if (riffer != nullptr)
            riffer->applySyncToggle (value > 0.5f, bpm);
        store (id, value);
        return;
    }

    store (id, value);
    const int v = (int) getParameter (id);
    const bool on = getParameter (id) > 0.5f;

    if (riffer != nullptr)
    {
        switch (id)
        {
            case idRiffMetronome:      riffer->metronomeOn = on; break;
            case idRiffSwing:          riffer->swing = v; break;
            case idRiffVelHum:         riffer->velocityHumanise = v; break;
            case idRiffVelProp:        riffer->velocityProportion = 10 * v + 10; break;
            case idRiffInsertVel:      riffer->insertVelocity = v; break;
            case idRiffDuration:       riffer->durationProportion = 10 * v + 10; break;
            case idRiffMetronomeSound: riffer->metronomeSound = v; break;
            case idRiffMetronomeVel:   riffer->metronomeVelocity = v; break;
            case idDiceNumbers:        riffer->diceNoteCount = v + 1; break;
            case idDiceKey:            riffer->setDiceScaleKey (v); break;
            case idDiceStyle:          riffer->diceStyle = v; break;
            case idDiceVelVar:         riffer->diceVelocityVariation = 5 * v; break;
            case idDiceRecord:         riffer->diceRecord = on; break;
            default: break;
        }
    }

    if (tabPlayer != nullptr)
    {
        switch (id)
        {
            case idTabSync:
            {
                const double songTempo = tabPlayer->song != nullptr && tabPlayer->song->tempo > 0
                                             ? (double) tabPlayer->song->tempo : 120.0;
                tabPlayer->step = on ? 1.0 : bpm / songTempo;
                tabPlayer->restartGrid();
                break;
            }
            // The tab player keeps these as atomics of its own.
            case idTabLoop:    tabPlayer->loop = on; break;
            case idTabVelProp: tabPlayer->velocityProportion = (float) v; break;
            case idTabVelHum:  tabPlayer->velocityHumanise = v; break;
            case idTabSwing:   tabPlayer->swing = v; break;
            case idTabStrumTimeProportion: tabPlayer->strumTimeProportion = v; break;
            case idTabStrumTimeFixed:      tabPlayer->strumTimeFixed = on; break;
            default: break;
        }
    }
}

// The effects rack turns each value into its units' terms; once the engine
// runs this is the audio thread (a change from another thread waits for it).
void KNGParameterList::applyEffectsChange (int id, float value)
{
    store (id, value);
    if (fxRack != nullptr)
        fxRack->setParameter (id, value, buildsElsewhere());
}

//==============================================================================
// Playing options (298..326) and the modulation envelope (463..467).

void KNGParameterList::applyPlayingChange (int id, float value, float old, bool loading)
{
    const bool prepared = prepareState == 1;

    if (id == idHoldPedal)
    {
        const bool wasOn = old > 0.5f;
        if (prepared && value <= 0.5f && ! loading && wasOn && getParameter (idPedalNoise) > 0.5f)
            queueNoiseNote (noisePedalRelease);
        store (id, value);
        // The sounding voices take the pedal's release time (long while it is
        // down) from the configurator's live envelope.
        if (instrument != nullptr && instrument->configurator != nullptr)
            for (auto* voice : instrument->audioModule.getActiveVoices())
                if (voice != nullptr)
                    instrument->configurator->configLiveVoiceEnvelope (voice, KVEnvelopeConfig::attackStage, -1.0f, -1, -1);
        return;
    }

    store (id, value);

    if (id >= idTuner0 && id <= idTuner5)
    {
        if (ctrlModule != nullptr)
            ctrlModule->refreshOpenStrings();
        return;
    }

    switch (id)
    {
        case idCycleMode:
            if (instrument != nullptr)
                instrument->cycleMode = (int32_t) getParameter (id);
            if (prepared && ! loading && instrument != nullptr)
            {
                // This instance's own round-robin positions and its cycle counter.
                instrument->audioModule.resetCyclePositions();
                instrument->audioModule.resetCycleCounter();
            }
            break;

        case idCapoLogic:
        {
            const int v = (int) getParameter (id);
            capoLogic = v;
            if (v == 1 && playState.capoPosition >= 11)
                playState.capoPosition = 10;
            moveCapoWindow (playState.capoPosition);
            raiseFlag (kgFlagKeySwitches);
            break;
        }

        case idModPitchRange:
        case idModPitchRange + 1:
        case idModTime:
            // The render loop applies a new depth or rate to the modulated
            // voices at the next slice.
            if (instrument != nullptr && instrument->modControl != nullptr)
            {
                auto& mod = *instrument->modControl;
                (id == idModPitchRange ? mod.pitchDepthChanged : id == idModTime ? mod.rateChanged : mod.volumeDepthChanged) = true;
            }
            break;

        default:
            break;
    }
}

//==============================================================================
// Strum pattern, tempo mode and the three players (406..412).

void KNGParameterList::applyPlayToggle (int id, float value, bool loading)
{
    const bool prepared = prepareState == 1;
    const bool active = prepared && ! loading;
    const bool on = value > 0.5f;

    switch (id)
    {
        case idPatternIndex:
        {
            store (id, value);
            if (! prepared || sequencer == nullptr)
                break;
            const int index = juce::jlimit (0, (int) strumPatterns.size() - 1, (int) getParameter (id));
            sequencer->pattern = &strumPatterns[(size_t) index];
            // The slot's published copy plays from now on (no copy made here).
            if (auto snapshot = patternSnapshots.read ((size_t) index))
                sequencer->playing = std::move (snapshot);
            sequencer->reconfigure (getParameter (idSeqSync) > 0.5f, (int) getParameter (idSeqTimeSig),
                                    (int) getParameter (idSeqQuantize), (int) getParameter (idTempoMode), bpm, false);
            if (sequencer->isOn())
                setParameter (idSeqPlay, 1.0f);
            break;
        }

        case idTempoMode:
            store (id, value);
            if (sequencer != nullptr)
                sequencer->setStepAndRewind (patternTempoRatio());
            break;

        case idSeqPlay:
            if (active && sequencer != nullptr)
            {
                stopGeneratorClock (sequencer);
                stopGeneratorClock (strummer);
                if (on)
                {
                    setFromAudio (idRiffPlay, 0.0f);
                    setFromAudio (idTabPlay, 0.0f);
                    if (getParameter (idStrumToggle) <= 0.5f)
                        setFromAudio (idStrumToggle, 1.0f);
                    sequencer->startPlaying (patternTempoRatio(), &beatsPerSample, currentQuarter());
                }
            }
            store (id, clockOn (sequencer) ? 1.0f : 0.0f);
            break;

        case idRiffPlay:
            if (active && riffer != nullptr)
            {
                stopGeneratorClock (riffer);
                if (on)
                {
                    savedPlayMode = getParameter (idPlayMode);
                    savedAutoLegato = getParameter (idAutoLegato);
                    setFromAudio (idSeqPlay, 0.0f);
                    setFromAudio (idTabPlay, 0.0f);
                    riffer->startPlaying (getParameter (idRiffSync) > 0.5f, bpm, &beatsPerSample, currentQuarter());
                }
                else
                {
                    setFromAudio (idPlayMode, savedPlayMode);
                    setFromAudio (idAutoLegato, savedAutoLegato);
                }
            }
            store (id, clockOn (riffer) ? 1.0f : 0.0f);
            break;

        case idTabPlay:
            if (active && tabPlayer != nullptr)
            {
                // A refused track stays chosen with nothing to play: Play leaves the player silent.
                if (on && ! tabPlayer->isOn() && tabPlayer->canPlay())
                {
                    setFromAudio (idSeqPlay, 0.0f);
                    setFromAudio (idRiffPlay, 0.0f);
                    const double songTempo = tabPlayer->song->tempo > 0 ? (double) tabPlayer->song->tempo : 120.0;
                    const double ratio = getParameter (idTabSync) > 0.5f ? 1.0 : bpm / songTempo;
                    KVEngineRoad::startClock (instrument, tabPlayer, ratio, 1.0, &beatsPerSample, currentQuarter(),
                                              true, false, true);
                }
                else if (! on && tabPlayer->isOn())
                    stopGeneratorClock (tabPlayer);
            }
            store (id, clockOn (tabPlayer) ? 1.0f : 0.0f);
            break;

        case idTabFollowHost:
            store (id, value);
            if (on && active)
                setFromAudio (idTabSync, 1.0f);
            break;

        case idTabTrack:
            if (tabPlayer != nullptr && tabPlayer->hasSong())
            {
                // An unusable track is refused and stops the player, and the
                // choice stands; a development host says why, or which notes
                // of the chosen track no string reaches (never from the audio thread).
                const bool chosen = tabPlayer->selectTrack ((int) value);
                if (! isAudioThread())
                {
                    const auto report = chosen ? tabPlayer->takeUnplayedReport() : tabPlayer->getRefusal();
                    if (report.isNotEmpty())
                        std::fprintf (stderr, "%s\n", report.toRawUTF8());
                }
                store (id, (float) tabPlayer->getChosenTrackIndex());
            }
            else
                store (id, value);
            break;

        default:
            store (id, value);
            break;
    }
}

//==============================================================================
// Engine settings (413..425).

void KNGParameterList::applyEngineSetting (int id, float value)
{
    if (id == idMaxVoices)
    {
        applyMaxVoices (value);
        return;
    }

    store (id, value);
    if (instrument == nullptr)
        return;

    if (id == idMasterTune)
        instrument->masterTune = (int32_t) getParameter (id);
    else if (id == idVelSensitivity)
    {
        // Stored as a fraction (the parameter reads it back in percent).
        const float s = static_cast<KVParamFloat*> (params[(size_t) id])->getStoredValue();
        instrument->velocityCurve[0] = 0.0f;
        for (int k = 1; k < 128; ++k)
            instrument->velocityCurve[k] = (1.0f - s) + s * (float) k / 127.0f;
    }
}

void KNGParameterList::applyMaxVoices (float value)
{
    store (idMaxVoices, value);
    const int n = juce::jlimit (2, 256, (int) getParameter (idMaxVoices));
    if (instrument == nullptr)
        return;
    // The pool already has that many voices: nothing to rebuild (doubling sets
    // 128 each time it is switched on).
    if (instrument->maxVoices == n && instrument->audioModule.getVoiceCount() == n)
        return;

    if (isAudioThread())
    {
        // The pool only changes its count here; voices it never had are
        // built off this thread (a change from another thread built them
        // already) and join the pool as they are done.
        instrument->maxVoices = n;
        instrument->audioModule.setVoiceCount (n);
        if (instrument->audioModule.getBuiltVoiceCount() < n)
            buildVoicesFor (n);
        return;
    }

    // The voices are reset with the audio thread kept out of the instrument.
    const bool suspend = instrument->pluginApi != nullptr;
    if (suspend)
        instrument->pluginApi->suspendAudioIO (true);
    instrument->maxVoices = n;
    instrument->rebuildVoices();
    if (suspend)
        instrument->pluginApi->suspendAudioIO (false);
}

void KNGParameterList::buildVoicesFor (int count)
{
    auto* target = instrument;
    if (buildsElsewhere() && buildWorker->post ([target, count] { target->reserveVoices (count); }))
        return;
    target->reserveVoices (count);
}

void KNGParameterList::buildAhead (int id, float value)
{
    if (instrument == nullptr)
        return;
    // The voice count, or doubling, which asks for 128 voices when it starts silent.
    if (id == idMaxVoices)
        instrument->reserveVoices (juce::jlimit (2, 256, (int) value));
    else if (id == idDoubling && value > 0.5f)
        instrument->reserveVoices (128);
}

//==============================================================================
// Chord slots, chord selection and transposition (28, 29, 327..405).

void KNGParameterList::setChord (int slot, bool loading)
{
    if (! chordSlots.rebuild (slot))
        return;
    if (prepareState == 1 && ! loading)
        currentChordFile.unmodified = false;
}

void KNGParameterList::applyChordChange (int id, float value, float old, bool loading)
{
    const bool prepared = prepareState == 1;

    if (id == idTranspose)
    {
        const int from = (int) old;
        const int target = juce::jlimit (0, 11, (int) value);
        if (prepared && ! loading && target != from)
            transpose (from, target);
        store (id, value);
        currentChordFile.key = (int32_t) getParameter (id);
        return;
    }

    store (id, value);
    const int v = (int) getParameter (id);

    if (id == idChordMode)
    {
        // Before the engine runs, the first prepareToPlay follows the mode.
        if (! prepared)
            return;
        pointStrummerAtActiveChord();
        sequenceChordKeys (v == 1);
        return;
    }

    if (id >= KNGChordSlots::firstRootId && id <= 401)
    {
        const int slot = (id - KNGChordSlots::firstRootId) % KNGChordSlots::numSlots;
        // A state brings the bank's chords in its "Chords" element, but the
        // detected chord only in its three parameters: rebuild it from them.
        if ((prepared && ! loading) || slot == KNGChordSlots::detectedSlot)
            setChord (slot, loading);
        if (slot == KNGChordSlots::detectedSlot && getParameter (idChordMode) > 0.5f)
            sequenceChordKeys (true);
        return;
    }

    if (id == KNGChordSlots::chordIndexId && prepared && getParameter (idChordMode) <= 0.5f)
    {
        pointStrummerAtActiveChord();
        sequenceChordKeys (false);
        if (v / 12 != (int) getParameter (idChordPage))
            setFromAudio (idChordPage, (float) (v / 12));
    }
}

void KNGParameterList::followActiveChord()
{
    pointStrummerAtActiveChord();
    sequenceChordKeys (getParameter (idChordMode) > 0.5f);
}

void KNGParameterList::sequenceChordKeys (bool detected)
{
    if (sequencer == nullptr)
        return;
    if (! detected)
    {
        sequencer->keySwitchNotes.assignSingle (36 + (int) getParameter (KNGChordSlots::chordIndexId));
        return;
    }
    std::array<int, 12> notes {};
    const int count = chordSlots[KNGChordSlots::detectedSlot].getChordNotes (notes);
    sequencer->keySwitchNotes.assign (notes.begin(), notes.begin() + count);
}

void KNGParameterList::moveValuesAtOnce (int id, float value)
{
    // A later change of a root, waiting behind this one, keeps the value it was given.
    if (id == idTranspose && ! loadingState)
        shiftChordRoots ((int) getParameter (idTranspose), juce::jlimit (0, 11, (int) value));
}

void KNGParameterList::shiftChordRoots (int from, int to)
{
    for (int i = 0; i < KNGChordSlots::numBankSlots; ++i)
    {
        const int rootId = KNGChordSlots::firstRootId + i;
        const int root = (int) getParameter (rootId);
        store (rootId, (float) (((root + to - from) % 12 + 12) % 12));
    }
}

void KNGParameterList::transpose (int from, int to)
{
    const bool up = to > from;
    const bool flagWidgetsToo = editorOpen();

    // A transposition another thread made moved the roots there already.
    if (applyingPostedId.load (std::memory_order_relaxed) != idTranspose)
        shiftChordRoots (from, to);
    for (int step = from; step != to; step += up ? 1 : -1)
        for (int i = 0; i < KNGChordSlots::numBankSlots; ++i)
            chordSlots.shiftUserFrets (i, up);

    for (int i = 0; i < KNGChordSlots::numBankSlots; ++i)
    {
        if ((int) getParameter (KNGChordSlots::firstTypeId + i) == KNGChordSlots::userType)
            continue;
        setChord (i, false);
        if (flagWidgetsToo)
            flagWidgets (KNGChordSlots::firstRootId + i, nullptr);
    }
}
