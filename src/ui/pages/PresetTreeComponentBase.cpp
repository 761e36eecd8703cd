/*
 * Constructs and destroys a juce::TreeView base that adds no state here.
 */
#include "ui/pages/PresetTreeComponentBase.h"

PresetTreeComponentBase::PresetTreeComponentBase() : juce::TreeView (juce::String()) {}

PresetTreeComponentBase::~PresetTreeComponentBase() = default;
