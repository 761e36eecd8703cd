#pragma once

#include "amp/AmpProcessor.h"

#include <atomic>

/** A node that can be switched on and off. The audio thread reads the state
    without a lock. */
class SwitchableAmpProcessor : public AmpProcessor
{
public:
    void setEnabled (bool on) { enabled.store (on); }
    bool isEnabled() const { return enabled.load(); }

protected:
    std::atomic<bool> enabled { true };
};
