/*
 * Hands the plug-in wrapper a new processor, which the wrapper then owns.
 */
#include "plugin/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kgrt3AudioProcessor();
}
