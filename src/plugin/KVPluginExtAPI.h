#pragma once

#include <juce_core/juce_core.h>

class KVAutomationControl;
class KVMidiKeyboardState;

/** How pages and the parameter list reach the processor. */
class KVPluginExtAPI
{
public:
    virtual ~KVPluginExtAPI() = default;

    virtual KVMidiKeyboardState& getKeyboardState() = 0;
    /** From a widget (message thread): sets and flags every other bound widget. */
    virtual void setParameterFromGUI (int index, float value, KVAutomationControl* source) = 0;
    /** From the engine or a nested dispatch (any thread). */
    virtual void setParameterFromAudio (int index, float value) = 0;
    virtual void setInstDir (const juce::String& folder) = 0;
    virtual bool saveStateToFile (const juce::String& path) = 0;
    virtual bool loadStateFromFile (const juce::String& path) = 0;
    virtual void suspendAudioIO (bool shouldSuspend) = 0;
    virtual bool isHostNonRealtime() const = 0;
    virtual void updateBpm (double bpm, int timeSigDenominator) = 0;
};
