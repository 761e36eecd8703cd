#include "plugin/KGRTConfigurator.h"
#include "amp/SwitchableAmpProcessor.h"
#include "fx/KVFxModuleV1.h"

KGRTConfigurator::KGRTConfigurator (KVInstrument* inst, KNGParameterList* list)
    : instrument (inst), parameterList (list)
{
}

void KGRTConfigurator::configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp)
{
    if (amp != nullptr && numChannels == 2)
        amp->process (numFrames, channels);
}

void KGRTConfigurator::configInstFX1 (float** channels, int numChannels, int numFrames, KVFxModuleV1* fx) const
{
    if (fx == nullptr || numChannels != 2)
        return;
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numFrames);
    juce::dsp::ProcessContextReplacing<float> context (block);
    fx->processBlock (context);
}
