/*
 * Turns control messages into voices that start and stop. A note-on runs from configVoices to
 * noteOnHelper, which looks up a sample, takes a free voice or steals one, lets the configurator
 * adjust the settings and hands them to the voice; releases search activeVoices instead. The array
 * voices owns the objects while activeVoices only points at those in use, so that list must be
 * emptied before voices are deleted. A voice that ends only raises voiceEnded, and
 * removeEndedVoices takes it off the list later.
 */
#include "engine/KVAudioModule.h"
#include "engine/KVDSHelper.h"
#include "engine/KVDSVoice.h"
#include "engine/KVInstrument.h"
#include "engine/KVMemoryVoice.h"
#include "engine/KVSamplePool.h"
#include "plugin/KVConfigurator.h"
#include "plugin/LocalAppInfo.h"

#include <algorithm>

namespace
{
bool isPickAttackGroup (int g)
{
    return (g >= 50 && g <= 55) || (g >= 62 && g <= 67) || (g >= 79 && g <= 84);
}
} // namespace

KVAudioModule::KVAudioModule (KVInstrument* inst, KVSamplePool* pool)
    : instrument (inst), samplePool (pool)
{
    // Reserved once for the largest pool, so no note-on ever grows them.
    activeVoices.reserve (maxVoicesLimit);
    stringVoices.reserve (maxVoicesLimit);
}

KVAudioModule::~KVAudioModule()
{
    // Empties activeVoices first, while its pointers still lead to living voices.
    resetAllVoices();
    deleteVoices();
}

void KVAudioModule::initVoices (bool diskStreaming)
{
    {
        // The inner scope gives the lock back before reserveVoices, which takes the same
        // non-recursive mutex and would otherwise deadlock.
        const std::lock_guard<std::mutex> lock (buildLock);
        builtStreaming = diskStreaming;
    }
    wantedCount = juce::jlimit (0, maxVoicesLimit, instrument->maxVoices);
    reserveVoices (wantedCount.load());
    refreshDatabaseNames();
}

void KVAudioModule::reserveVoices (int n)
{
    const std::lock_guard<std::mutex> lock (buildLock);
    if (builtStreaming != instrument->diskStreaming && builtCount.load() > 0)
    {
        // Voices of the other kind: the pool is built anew.
        resetAllVoices();
        deleteVoices();
    }
    builtStreaming = instrument->diskStreaming;

    const int target = juce::jlimit (0, maxVoicesLimit, n);
    // Starts at what is already built: with 40 voices, a target of 64 builds slots 40 to 63, and a
    // target of 16 builds none.
    for (int i = builtCount.load(); i < target; ++i)
    {
        if (builtStreaming)
            voices[(size_t) i] = new KVDSVoice (instrument, this, instrument->numChannels, instrument->dsBufferFrames);
        else
            voices[(size_t) i] = new KVMemoryVoice (instrument, this);
        // Must follow the write to the slot, so that a thread reading the new count finds the
        // pointer in place.
        builtCount.store (i + 1);   // the audio and disk threads may use it from now on
    }
}

void KVAudioModule::setVoiceCount (int n)
{
    resetAllVoices();
    if (instrument->configurator != nullptr)
        instrument->configurator->configuratorInitOrReset();
    // May exceed the voices built so far; getVoiceCount then returns the smaller number until
    // reserveVoices catches up.
    wantedCount = juce::jlimit (0, maxVoicesLimit, n);
}

void KVAudioModule::deleteVoices()
{
    const KVDSHelper::ScopedSuspend suspend;
    builtCount = 0;
    // Walks the whole array, since deleting a null slot does nothing; nulling each slot keeps a
    // second call from deleting twice.
    for (auto*& voice : voices)
    {
        delete voice;
        voice = nullptr;
    }
}

void KVAudioModule::reInitVoices()
{
    const KVDSHelper::ScopedSuspend suspend;
    resetAllVoices();
    deleteVoices();
    if (instrument->configurator != nullptr)
        instrument->configurator->configuratorInitOrReset();
    initVoices (instrument->diskStreaming);
}

void KVAudioModule::sizeCyclePositions()
{
    cyclePositions.assign ((size_t) KVGroup::cycleSerialLimit(), KVCyclePosition {});
}

void KVAudioModule::resetCyclePositions()
{
    std::fill (cyclePositions.begin(), cyclePositions.end(), KVCyclePosition {});
}

void KVAudioModule::fadeOutAll()
{
    for (auto* voice : activeVoices)
        voice->fadeOut (KVVoice::silenceFadeSeconds);
}

void KVAudioModule::resetAllVoices()
{
    for (auto* voice : activeVoices)
    {
        // A voice that ended stays listed until the next removeEndedVoices, so inactive entries
        // can turn up here.
        if (! voice->active)
            continue;
        voice->clearPendingStart();
        voice->applyFastRelease();
        voice->reset();
    }
    activeVoices.clear();
}

void KVAudioModule::refreshDatabaseNames()
{
    namesFor = instrument->dbName;
    const auto common = LocalAppInfo::getInstance().getCommonDBName();
    selectedNames[0] = namesFor;
    commonNames[0] = common;
    // Layer 0 keeps the plain name and layer 2 of a database "X" becomes "XCom2".
    for (int k = 1; k <= maxExtraLayers; ++k)
    {
        selectedNames[(size_t) k] = namesFor + "Com" + std::to_string (k);
        commonNames[(size_t) k] = common + "Com" + std::to_string (k);
    }
}

const std::string& KVAudioModule::databaseFor (int groupId, int layerIndex)
{
    // The names are built when the database changes, not per note.
    if (namesFor != instrument->dbName)
        refreshDatabaseNames();
    const auto k = (size_t) juce::jlimit (0, maxExtraLayers, layerIndex);
    // Groups below 50 come from the common database whichever one is selected: group 49 in layer 2
    // uses commonNames[2], group 50 uses selectedNames[2].
    return groupId < 50 ? commonNames[k] : selectedNames[k];
}

void KVAudioModule::configVoices (KVCtrlMsg& msg)
{
    auto* configurator = instrument->configurator;
    const int d = [configurator] { return configurator != nullptr ? configurator->getDoublingComplementIndex() : 0; }();
    // Doubling makes two passes whatever extraLayers says; otherwise extraLayers 3 gives 4 passes,
    // and 9 is clamped to 5 and gives 6.
    const int layers = instrument->doubling ? 2 : 1 + juce::jlimit (0, maxExtraLayers, instrument->extraLayers);
    // Maps a pass number to the layer labels a voice was started with, so that releases find it.
    // When doubling, the pass is the type and both passes share index d; otherwise the type stays
    // 0 and the pass is the index.
    auto layerOf = [this, d] (int n, int& type, int& index)
    {
        if (instrument->doubling)
        {
            type = n;
            index = d;
        }
        else
        {
            type = 0;
            index = n;
        }
    };

    switch (msg.type)
    {
        case KVCtrlMsg::NoteOn:
        {
            if (instrument->doubling)
            {
                if (auto* main = noteOnHelper (msg.ext, 0, d, nullptr))
                    noteOnHelper (msg.ext, 1, configurator != nullptr ? configurator->getDoublingComplementIndex() : 0, main);
                return;
            }
            // Further layers start only if the main layer found a sample, which is passed on to
            // their lookup.
            if (auto* main = noteOnHelper (msg.ext, 0, 0, nullptr))
                for (int k = 1; k < layers; ++k)
                    noteOnHelper (msg.ext, 0, k, main);
            return;
        }
        case KVCtrlMsg::NoteOff:
        case KVCtrlMsg::Hold:
            for (int n = 0; n < layers; ++n)
            {
                int type, index;
                layerOf (n, type, index);
                releaseNote (msg, type, index);
            }
            return;
        case KVCtrlMsg::ReleaseString:
            for (int n = 0; n < layers; ++n)
            {
                int type, index;
                layerOf (n, type, index);
                releaseString (msg, type, index);
            }
            return;
        case KVCtrlMsg::ReleaseAll:
            for (auto* voice : activeVoices)
            {
                if (! voice->active || voice->releasing)
                    continue;
                voice->startRelease();
                // A held voice was already reported to the configurator when Hold arrived, so its
                // later release is not reported again.
                if (! voice->config.held && configurator != nullptr)
                    configurator->onVoiceStartRelease (voice);
            }
            return;
        case KVCtrlMsg::ReleaseAllShort:
            for (auto* voice : activeVoices)
                shortRelease (voice);
            return;
        default:
            return;
    }
}

bool KVAudioModule::matches (const KVVoice* voice, const KVCtrlExt& note, int layerType, int layerIndex) const
{
    // The pitch shift counts too: the same note with another shift is another voice, and a release
    // for one leaves the other sounding.
    return voice->active && voice->sample != nullptr && voice->sample->info.groupId == note.groupId
           && voice->config.note == note.note && voice->config.pitchShift == note.pitchShift
           && voice->layerType == layerType && voice->layerIndex == layerIndex;
}

void KVAudioModule::releaseNote (const KVCtrlMsg& msg, int layerType, int layerIndex)
{
    auto* configurator = instrument->configurator;
    for (auto* voice : activeVoices)
    {
        if (! matches (voice, msg.ext, layerType, layerIndex) || voice->releasing)
            continue;
        if (msg.type == KVCtrlMsg::Hold)
        {
            voice->config.held = true;
            if (configurator != nullptr)
                configurator->onVoiceStartRelease (voice);
        }
        else
        {
            voice->startRelease();
            if (! voice->config.held && configurator != nullptr)
                configurator->onVoiceStartRelease (voice);
        }
        // One message releases at most one voice per layer. Voices already releasing are skipped
        // above, so if a note was struck twice, a second note-off reaches the second voice.
        return;
    }
}

void KVAudioModule::releaseString (const KVCtrlMsg& msg, int layerType, int layerIndex)
{
    const bool sounding = std::any_of (activeVoices.begin(), activeVoices.end(), [&] (const KVVoice* v)
                                       { return matches (v, msg.ext, layerType, layerIndex); });
    // The message's own note must still be active in this layer; otherwise a late message would
    // cut off newer notes of the same group.
    if (! sounding)
        return;
    findVoicesOnString (msg, layerType != 0, layerIndex, stringVoices);
    for (auto* voice : stringVoices)
        shortRelease (voice);
}

void KVAudioModule::findVoicesOnString (const KVCtrlMsg& msg, bool layerType, int layerIndex,
                                        std::vector<KVVoice*>& out) const
{
    out.clear();
    for (auto* voice : activeVoices)
        if (voice->active && voice->sample != nullptr && voice->sample->info.groupId == msg.ext.groupId
            && voice->layerType == (layerType ? 1 : 0) && voice->layerIndex == layerIndex)
            out.push_back (voice);
}

void KVAudioModule::shortRelease (KVVoice* voice)
{
    // releasable comes from the note's voiceOption; voices started with it false ignore short
    // releases.
    if (! voice->active || ! voice->config.releasable)
        return;
    const bool started = voice->applyShortRelease();
    if (started && ! voice->config.held && instrument->configurator != nullptr)
        instrument->configurator->onVoiceStartRelease (voice);
}

KVVoice* KVAudioModule::findFreeVoice() const
{
    const int count = getVoiceCount();
    // Looks only below the current voice count, even if more voices are built. A voice with a
    // pending start is already promised to a note.
    for (int i = 0; i < count; ++i)
        if (! voices[(size_t) i]->active && ! voices[(size_t) i]->pendingStart)
            return voices[(size_t) i];
    return nullptr;
}

KVVoice* KVAudioModule::chooseVoiceToSteal() const
{
    // The earliest started or stolen voice; a voice already waiting to start a
    // stolen note is taken only when every voice waits, so notes are not lost
    // while another voice could make room.
    KVVoice* best = nullptr;
    KVVoice* bestPending = nullptr;
    for (auto* voice : activeVoices)
    {
        // Pending and other voices compete separately: with times 5 and 9, and a pending voice at
        // 2, the one at 5 is taken. On equal times the earlier list entry wins.
        auto*& slot = voice->pendingStart ? bestPending : best;
        if (slot == nullptr || voice->stealTime < slot->stealTime)
            slot = voice;
    }
    return best != nullptr ? best : bestPending;
}

KVSample* KVAudioModule::noteOnHelper (KVCtrlExt& note, int layerType, int layerIndex, KVSample* mainSample)
{
    if (samplePool == nullptr)
        return nullptr;
    // exchange takes the request and clears it in one step, so a request made from another thread
    // is acted on once, here, before the lookup uses the positions.
    if (cycleResetRequested.exchange (false))
    {
        resetCyclePositions();
        cycleCounter = 0;
    }

    KVGroup* group = nullptr;
    auto* sample = samplePool->findSample (databaseFor (note.groupId, layerIndex), note.groupId, note.note,
                                           note.velocity, instrument->velocityLayerSplits, group, instrument->cycleMode,
                                           cycleCounter, layerType == 1, mainSample, -1, &cyclePositions);
    if (sample == nullptr || group == nullptr)
        return nullptr;

    const int limit = std::min (instrument->maxVoices, getVoiceCount());
    KVVoice* voice = nullptr;
    bool stolen = false;
    // The list size includes ended voices not yet swept. With a limit of 0 the list is empty,
    // nothing can be stolen and voice stays null.
    if ((int) activeVoices.size() < limit)
        voice = findFreeVoice();
    else if ((voice = chooseVoiceToSteal()) != nullptr)
    {
        stolen = true;
        voice->applyFastRelease();
        if (voice->active && voice->config.releasable)
        {
            const bool started = voice->applyShortRelease();
            if (started && ! voice->config.held && instrument->configurator != nullptr)
                instrument->configurator->onVoiceStartRelease (voice);
        }
    }
    // The sample is returned even though nothing sounds, so the caller still tries the remaining
    // layers.
    if (voice == nullptr)
        return sample;

    KVVoice::VoiceConfig config;
    config.note = note.note;
    config.velocity = (float) note.velocity;
    config.pitchShift = note.pitchShift;
    config.respondsToBend = note.respondsToBend;
    config.respondsToMod = note.respondsToMod;
    config.releasable = note.voiceOption;
    // A local copy, so changes made for this note do not reach the group's own envelope.
    KVEnvelopeConfig envelope = group->envelope;

    // Has to come before the voice is given config and envelope below.
    if (instrument->configurator != nullptr)
        instrument->configurator->configVoicePreparation (config, sample, envelope, note, voice, layerIndex);

    // A stolen voice is already in activeVoices, so adding it again would list it twice. A free
    // voice is added only when prepare succeeds.
    if (stolen)
        voice->setPendingStart (sample, config, envelope, layerType, layerIndex);
    else if (voice->prepare (sample, config, envelope, layerType, layerIndex))
        activeVoices.push_back (voice);

    // Only index 0 is remembered, so extra layers do not replace the sample their main layer set.
    if (layerIndex == 0 && isPickAttackGroup (sample->info.groupId))
        instrument->lastSample = sample;
    return sample;
}

void KVAudioModule::onVoiceReset (KVVoice* voice)
{
    // Only sets a flag: erasing here could invalidate a loop that is walking activeVoices, as
    // resetAllVoices does while it calls reset.
    voiceEnded = true;
    if (instrument->configurator != nullptr)
        instrument->configurator->onVoiceReset (voice);
}

void KVAudioModule::removeEndedVoices()
{
    // Called every frame: the list is walked only when a voice ended since.
    if (! voiceEnded)
        return;
    voiceEnded = false;
    // Drops pointers only; the voices stay in the pool, and the list keeps its reserved capacity.
    activeVoices.erase (std::remove_if (activeVoices.begin(), activeVoices.end(),
                                        [] (const KVVoice* v) { return ! v->active; }),
                        activeVoices.end());
}

void KVAudioModule::serveDiskRequests()
{
    // Every voice built: one beyond the voice count may still finish a stream.
    const int built = builtCount.load();
    for (int i = 0; i < built; ++i)
        if (auto* ds = dynamic_cast<KVDSVoice*> (voices[(size_t) i]))
            ds->serveRequests();
}

void KVAudioModule::closeStreamFiles()
{
    const int built = builtCount.load();
    for (int i = 0; i < built; ++i)
        if (auto* ds = dynamic_cast<KVDSVoice*> (voices[(size_t) i]))
            ds->closeStreamFile();
}
