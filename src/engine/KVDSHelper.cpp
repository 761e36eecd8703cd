#include "engine/KVDSHelper.h"

#include <algorithm>

std::vector<KVInstrument*> KVDSHelper::insts_;
juce::CriticalSection KVDSHelper::dsThreadLock_;

void KVDSHelper::addInstrument (KVInstrument* instrument)
{
    const juce::ScopedLock lock (dsThreadLock_);
    if (std::find (insts_.begin(), insts_.end(), instrument) == insts_.end())
        insts_.push_back (instrument);
}

void KVDSHelper::removeInstrument (KVInstrument* instrument)
{
    const juce::ScopedLock lock (dsThreadLock_);
    insts_.erase (std::remove (insts_.begin(), insts_.end(), instrument), insts_.end());
}

bool KVDSHelper::contains (const KVInstrument* instrument)
{
    const juce::ScopedLock lock (dsThreadLock_);
    return std::find (insts_.begin(), insts_.end(), instrument) != insts_.end();
}

size_t KVDSHelper::getNumInstruments()
{
    const juce::ScopedLock lock (dsThreadLock_);
    return insts_.size();
}
