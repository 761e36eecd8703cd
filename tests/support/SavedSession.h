#pragma once

// A saved session as a host keeps it: the instance's own state with some of
// its values changed, each written as the state writes it.

#include "params/KVParamTable.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace savedsession
{
inline juce::MemoryBlock withValues (Kgrt3AudioProcessor& processor, const std::vector<std::pair<int, float>>& values)
{
    auto& list = processor.getParameterList();
    auto xml = list.saveState();
    for (const auto& [id, value] : values)
    {
        int set = 0;
        for (auto* child : xml->getChildIterator())
            if (child->hasTagName ("Parameter") && child->getStringAttribute ("Name") == KVParamSpec::table[(size_t) id].shortName)
            {
                child->setAttribute ("Value", list.convertParameterToString (id, value));
                ++set;
            }
        EXPECT_EQ (set, 1) << "the state holds parameter " << id;
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace savedsession
