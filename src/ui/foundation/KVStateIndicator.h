#pragma once

#include "ui/foundation/KVImageControl.h"

/** A lamp beside a toggle: the lower frame of its picture while lit. */
class KVStateIndicator : public juce::Component, public KVImageControl
{
public:
    explicit KVStateIndicator (const juce::Image& strip);

    void setOn (bool shouldBeOn);
    bool isOn() const { return on; }

    void paint (juce::Graphics&) override;

private:
    bool on = false;
};
