#pragma once

#include "params/KVParamTable.h"
#include "params/KVToldValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class KVParameterList;
class ParamControls;

/** One numbered setting of the instrument. Parameter objects live inside the
    parameter list and are never copied; the list's table points at them.

    The value changes only through the list's dispatch, which calls store();
    the host adaptor (when the parameter is host-visible) calls the callback
    and never stores by itself. */
class KVParam
{
public:
    explicit KVParam (KVParamKind kind);
    virtual ~KVParam();

    KVParam (const KVParam&) = delete;
    KVParam& operator= (const KVParam&) = delete;

    /** Names, id, range, default and help text; enters the parameter in the
        table and gives it a fresh, empty observer list. Leaves the value, the
        host flag, the owner and the callback alone. */
    void assignParam (const juce::String& shortName, int id, float minValue, float maxValue,
                      float defaultValue, const juce::String& longName, KVParam** table,
                      bool ctrlClickResets);

    /** A host-style 0..1 value in the parameter's own units. A Bool is on above
        0.5 whatever its declared range, so a MIDI controller at 64 or more
        switches it even when the range is degenerate. */
    virtual float convertFromNormValue (float normalised) const;

    /** The current value in the parameter's own units: Bool 1 or 0, Int whole. */
    virtual float getValue() const = 0;

    /** Turns a value from outside into one the parameter can take: false for
        NaN and infinity; numbers are clamped to the range (a Bool only needs
        its 0.5 threshold, so its value is left as it is). */
    bool sanitise (float& value) const;

    /** The store step of the dispatch: pushes the value to the host adaptor
        unless the change comes from the host or the host already has it, then
        stores it. The value must have been sanitised. Any thread. */
    virtual void store (float value) = 0;

    /** Creates the host adaptor of the parameter's kind and links it both ways. */
    virtual std::unique_ptr<juce::RangedAudioParameter> createHostAdaptor() = 0;

    /** Called by the host adaptor when the host sets a new value: runs the
        callback with changeFromHost raised and flags the bound widgets. */
    void receiveFromHost (float newValue);

    /** Tells the host's listeners the host adaptor's value, remembered as
        told (the timer's telling of the audio thread's changes). Message thread. */
    void tellHostCurrentValue();

    /** Cuts the link from the host adaptor; the list calls it before it dies. */
    virtual void detachHostAdaptor();

    /** The host adaptor is being destroyed: forget it. */
    virtual void forgetHostAdaptor() { hostParameter = nullptr; }

    /** Whether the host's new value equals the stored one (no change). */
    virtual bool equalsStored (float hostValue) const = 0;

    juce::String shortName;
    float minValue = 0.0f;
    std::atomic<float> maxValue { 0.0f };   // the track parameter's follows the loaded song, from any thread
    float defaultValue = 0.0f;
    juce::String longName;
    std::atomic<bool> listNotifyingHost { false };   // any thread: the dispatch is pushing to the host
    std::atomic<bool> changeFromHost { false };      // host thread: the adaptor is running the callback
    KVParameterList* ownerList = nullptr;
    int paramId = -1;
    bool automatable = false;
    bool ctrlClickResets = false;
    std::atomic<bool> gestureRunning { false };      // message thread writes, host threads read
    juce::RangedAudioParameter* hostParameter = nullptr;   // owned by the processor
    std::unique_ptr<ParamControls> paramControls;
    std::function<void (int, float)> setCallback;
    const KVParamKind kind;

protected:
    /** Pushes a normalised value to the host adaptor with listNotifyingHost raised. */
    void pushToHost (float normalised);

private:
    /** The host sent back a value told before this one: the adaptor takes
        the parameter's value again, and the host is told it. */
    void restoreHostAdaptor();

    std::atomic<uint32_t> changeCount { 0 };   // any thread: counts the value's changes, the plug-in's and the host's
    KVToldValues toldHost;                     // any thread: what the host was told, for its echoes
};
