#pragma once

#include "engine/KVCtrlMsg.h"

#include <array>
#include <memory>
#include <string>

class KGLocalPluginController;
class KNGParameterList;
class KVClock;
class KVCtrlMsgDelay;
class KVInstrument;
class KVPluginExtAPI;

/** Everything outside the control module that it reads or drives: parameter
    values, the engine (MIDI output and voices), the editor's report queue and
    dirty flags, parameter changes and the instrument's running clocks.

    Audio thread only. The outputs are virtual so that a test can watch them. */
class KNGCtrlEnv
{
public:
    /** Delayed messages are played by pooled clocks, so that the audio thread
        allocates nothing; with every clock busy a message is sent at once. */
    static constexpr int delayPoolSize = 64;

    KNGCtrlEnv (KVInstrument* instrument, KVPluginExtAPI* api, KNGParameterList* list,
                KGLocalPluginController* controller);
    virtual ~KNGCtrlEnv();

    float param (int id) const;
    /** The value rounded to the nearest whole number. */
    int paramInt (int id) const;
    bool paramOn (int id) const { return param (id) > 0.5f; }

    /** Sets a parameter as the engine does: through the processor, which runs
        the parameter's dispatch on this thread. */
    virtual void setParameter (int id, float value);
    /** The parameter's value for a normalised 0..1 position. */
    virtual float convertFromNormValue (int id, float normalised) const;

    /** Hands a message to the MIDI output and the voices. */
    virtual void sendToEngine (KVCtrlMsg& msg);
    /** Reports a note to the editor's queue. */
    virtual void notifyUi (const KVCtrlMsg& msg);
    virtual void raiseGuiFlag (int index);

    /** Starts a clock on the tempo context (step in milliseconds, following
        the host) and puts it on the running list unless it is there already. */
    void startClock (KVClock& clock, double stepMs, bool hitAtStart);
    /** Stops a running clock; the instrument drops it from its list at the next tick. */
    void stopClock (KVClock& clock);
    /** Plays msg after delayMs through a pooled message-delay clock. */
    void sendLater (const KVCtrlMsg& msg, double delayMs);

    void resetFrameCounter();
    double msSinceLastNote() const;
    const std::string& getDatabaseName() const;
    /** A random offset in -range..range from the shared generator. */
    int randomOffset (int range) const;

    KVInstrument* getInstrument() const { return instrument; }
    KNGParameterList* getParameterList() const { return parameterList; }

private:
    bool isOnClockList (const KVClock& clock) const;

    KVInstrument* instrument;
    KVPluginExtAPI* pluginApi;
    KNGParameterList* parameterList;
    KGLocalPluginController* pluginController;
    std::array<std::unique_ptr<KVCtrlMsgDelay>, delayPoolSize> delayPool;
};
