#pragma once

#include <juce_core/juce_core.h>
#include <vector>

class KVInstrument;

/** Process-wide disk-streaming state: the instruments the disk thread serves
    and the lock of a disk pass. */
class KVDSHelper
{
public:
    static void addInstrument (KVInstrument* instrument);
    static void removeInstrument (KVInstrument* instrument);
    static bool contains (const KVInstrument* instrument);
    static size_t getNumInstruments();

    static std::vector<KVInstrument*> insts_;    // guarded by dsThreadLock_
    static juce::CriticalSection dsThreadLock_;
};
