#pragma once

#include "ui/foundation/KVPopUpIndexButton.h"

/** A pop-up index button drawn on one field picture whatever its value: the
    first frame at rest, the second while hovered. The strum page's chord slot
    fields use it; their value lists are longer than any picture strip. */
class KVFieldPopUpButton : public KVPopUpIndexButton
{
public:
    using KVPopUpIndexButton::KVPopUpIndexButton;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
