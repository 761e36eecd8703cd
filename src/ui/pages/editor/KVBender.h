#pragma once

#include "ui/foundation/KVKnob.h"

/** The pitch-bend wheel: springs back to the middle of its range when let go. */
class KVBender : public KVKnob
{
public:
    using KVKnob::KVKnob;

    void mouseUp (const juce::MouseEvent&) override;
};
