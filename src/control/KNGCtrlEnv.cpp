#include "control/KNGCtrlEnv.h"
#include "control/KNGClockKit.h"
#include "engine/KVInstrument.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVUtility.h"
#include "params/KVParam.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>
#include <cmath>

KNGCtrlEnv::KNGCtrlEnv (KVInstrument* inst, KVPluginExtAPI* api, KNGParameterList* list,
                        KGLocalPluginController* controller)
    : instrument (inst), pluginApi (api), parameterList (list), pluginController (controller)
{
    for (auto& delay : delayPool)
        delay = std::make_unique<KVCtrlMsgDelay> (inst);
}

KNGCtrlEnv::~KNGCtrlEnv()
{
    // The pooled clocks may still be on the instrument's list.
    if (instrument != nullptr)
        for (auto& delay : delayPool)
            instrument->removeClock (delay.get());
}

float KNGCtrlEnv::param (int id) const
{
    return parameterList != nullptr ? parameterList->getParameter (id) : 0.0f;
}

int KNGCtrlEnv::paramInt (int id) const
{
    return (int) std::lround (param (id));
}

void KNGCtrlEnv::setParameter (int id, float value)
{
    // The module runs on the audio thread: the change acts on the engine now.
    const KVParameterList::AudioThreadScope audioThread;
    if (pluginApi != nullptr)
        pluginApi->setParameterFromAudio (id, value);
    else if (parameterList != nullptr)
        parameterList->setParameter (id, value);
}

float KNGCtrlEnv::convertFromNormValue (int id, float normalised) const
{
    // A controller position in the parameter's own range; without a list it passes unchanged.
    if (parameterList != nullptr)
        if (auto* param = parameterList->getParam (id))
            return param->convertFromNormValue (normalised);
    return normalised;
}

void KNGCtrlEnv::sendToEngine (KVCtrlMsg& msg)
{
    if (instrument == nullptr)
        return;
    instrument->convertMessageToMidi (msg);
    instrument->audioModule.configVoices (msg);
}

void KNGCtrlEnv::notifyUi (const KVCtrlMsg& msg)
{
    if (pluginController != nullptr)
        pluginController->notifyUiNoteUpdate (msg);
}

void KNGCtrlEnv::raiseGuiFlag (int index)
{
    if (pluginController != nullptr)
        pluginController->raiseGuiFlag (index);
}

bool KNGCtrlEnv::isOnClockList (const KVClock& clock) const
{
    const auto& clocks = instrument->clocks;
    return std::find (clocks.begin(), clocks.end(), &clock) != clocks.end();
}

void KNGCtrlEnv::startClock (KVClock& clock, double stepMs, bool hitAtStart)
{
    if (instrument == nullptr || parameterList == nullptr)
        return;

    // A clock that fires may start another one: the list allows it (addClock).
    clock.turnOn (stepMs, parameterList->beatsPerMillisecond, &parameterList->beatsPerSample,
                  parameterList->currentQuarter(), hitAtStart, false, true);
    if (! isOnClockList (clock))
        instrument->addClock (&clock);
    else
        instrument->moveClockToEnd (&clock);   // ticked in this frame, like a fresh clock
}

void KNGCtrlEnv::stopClock (KVClock& clock)
{
    // Only the on flag: the clock may be the one whose hit is running now,
    // so unlinking it here would pull the list node from under the tick loop.
    clock.turnOff();
}

void KNGCtrlEnv::sendLater (const KVCtrlMsg& msg, double delayMs)
{
    if (instrument == nullptr)
        return;

    for (auto& delay : delayPool)
    {
        if (delay->isOn() || isOnClockList (*delay))
            continue;
        KNGClockKit::setMessage (*delay, msg);
        startClock (*delay, delayMs, false);
        return;
    }

    KVCtrlMsg now = msg;
    sendToEngine (now);
}

void KNGCtrlEnv::resetFrameCounter()
{
    if (instrument != nullptr)
        instrument->frameCounter = 0;
}

double KNGCtrlEnv::msSinceLastNote() const
{
    if (instrument == nullptr || instrument->sampleRate <= 0.0f)
        return 1.0e9;
    return instrument->frameCounter * 1000.0 / instrument->sampleRate;
}

const std::string& KNGCtrlEnv::getDatabaseName() const
{
    static const std::string none;
    return instrument != nullptr ? instrument->dbName : none;
}

int KNGCtrlEnv::randomOffset (int range) const
{
    if (range <= 0)
        return 0;
    return (int) (KVUtility::xorshift() % (uint64_t) (2 * range + 1)) - range;
}
