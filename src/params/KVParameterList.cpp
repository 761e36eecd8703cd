/*
 * Implements what every parameter operation shares: widget flags, tempo fields, audio thread
 * detection and delayed telling of the host. Widgets and host are served in the same two steps: a
 * change only raises a flag, and a later pass on the message thread acts on it. Storing and
 * applying values is left to the derived class.
 */
#include "params/KVParameterList.h"
#include "engine/KVInstrument.h"
#include "params/KVParam.h"
#include "params/MultiParamControl.h"
#include "params/ParamControls.h"

KVParameterList::KVParameterList (KVPluginExtAPI* api, KVInstrument* inst)
    : pluginApi (api), instrument (inst), multiParamControl (std::make_unique<MultiParamControl>())
{
    static_assert (numMidiSources == KNGPlayState::numControllerRows, "one controller map");
}

KVParameterList::~KVParameterList() = default;

void KVParameterList::setControllerRow (int row, int id)
{
    if (row >= 0 && row < numMidiSources)
        midiControllerMap[(size_t) row] = id;
}

void KVParameterList::requestControllerLearn (int id)
{
    learnPendingId = id;
}

void KVParameterList::flagWidgets (int id, const void* source)
{
    if (auto* param = getParam (id))
        if (param->paramControls != nullptr)
            param->paramControls->triggerUpdate (source, -1);
    multiParamControl->triggerUpdate (source, id);
}

void KVParameterList::refreshFlaggedWidgets()
{
    for (auto* param : params)
        if (param != nullptr && param->paramControls != nullptr)
            param->paramControls->checkUpdate();
    multiParamControl->checkUpdate();
}

double KVParameterList::currentQuarter() const
{
    const int frame = instrument != nullptr ? instrument->getBlockFrame() : 0;
    // At 120 bpm and 44100 Hz, frame 22050 lies one quarter after the block's start.
    return hostPosition + frame * beatsPerSample;
}

void KVParameterList::updateTempoFields (double newBpm, int denominator)
{
    bpm = newBpm;
    timeSigDenominator = denominator;
    beatsPerSecond = bpm / 60.0;
    beatsPerMillisecond = bpm / 60.0 / 1000.0;
    beatsPerSample = bpm / 60.0 * secondsPerSample;
}

namespace
{
// A count, not a flag, so the end of a nested scope leaves the outer one in force.
thread_local int audioScopeDepth = 0;
}

KVParameterList::AudioThreadScope::AudioThreadScope() { ++audioScopeDepth; }
KVParameterList::AudioThreadScope::~AudioThreadScope() { --audioScopeDepth; }

void KVParameterList::tellHostLater (int id)
{
    if ((unsigned) id >= (unsigned) KVParamSpec::numParams)
        return;
    // The id's flag goes up before the summary flag: in the other order, tellHostNow could clear
    // the summary, miss the id and leave it untold until another change.
    hostToBeTold[(size_t) id].store (true);
    anyHostToBeTold.store (true);
}

void KVParameterList::tellHostNow()
{
    if (! anyHostToBeTold.exchange (false))
        return;
    for (int id = 0; id < KVParamSpec::numParams; ++id)
    {
        // Cleared before the telling, so a change arriving meanwhile raises it again for the next
        // tick.
        if (! hostToBeTold[(size_t) id].exchange (false))
            continue;
        if (auto* param = params[(size_t) id])
            param->tellHostCurrentValue();
    }
}

bool KVParameterList::isAudioThread() const
{
    return audioScopeDepth > 0 || audioThreadId.load() == juce::Thread::getCurrentThreadId();
}
