/*
 * Gives juce::TreeView an empty component name and adds no state.
 */
#include "ui/pages/settings/PresetTreeComponentBase.h"

PresetTreeComponentBase::PresetTreeComponentBase() : juce::TreeView (juce::String()) {}

PresetTreeComponentBase::~PresetTreeComponentBase() = default;
