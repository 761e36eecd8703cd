#pragma once

#include <juce_events/juce_events.h>

class KVParameterList;

/** Tells the host's listeners, from the message thread, of the parameters
    the audio thread changed (a learned controller, the engine itself). The
    framework tells them under a lock of the parameter's that the host's and
    the editor's threads also take: told from the audio thread, it would
    wait for those threads. 50 times a second, so that a host recording the
    moves as automation follows them closely. */
class KVHostNotifier : private juce::Timer
{
public:
    explicit KVHostNotifier (KVParameterList& list);
    ~KVHostNotifier() override;

private:
    void timerCallback() override;

    KVParameterList& list;
};
