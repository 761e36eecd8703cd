#include "ui/foundation/KVTooltipWindow.h"

juce::String KVTooltipWindow::getTipFor (juce::Component& c)
{
    return isEnabled() ? juce::TooltipWindow::getTipFor (c) : juce::String();
}
