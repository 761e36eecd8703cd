/*
 * Calls its own listener from clicked; the base gets null, so a click does not reach that listener
 * twice.
 */
#include "ui/foundation/FXImageButton.h"

FXImageButton::FXImageButton (juce::Button::Listener* l, const juce::Image& strip)
    : FXClickButton (nullptr, strip), listener (l)
{
    setClickingTogglesState (false);
}

void FXImageButton::clicked()
{
    if (listener != nullptr)
        listener->buttonClicked (this);
}
