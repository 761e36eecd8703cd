#include "amp/graph/AmpProcessor.h"

void AmpProcessor::process (int numSamples, float* samples)
{
    for (auto* child : children)
        child->process (numSamples, samples);
}

void AmpProcessor::process (int numSamples, float* const* channels)
{
    for (auto* child : children)
        child->process (numSamples, channels);
}

void AmpProcessor::setSampleRate (float rate)
{
    rated = true;
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    for (auto* child : children)
        child->setSampleRate (sampleRate);
}

void AmpProcessor::reset()
{
    for (auto* child : children)
        child->reset();
}

void AmpProcessor::addSubProcessor (AmpProcessor* child)
{
    children.push_back (child);
    child->parent = this;
    // A child runs at its parent's rate, also when it joins after the parent
    // was rated (the inner node of an oversampler runs at the raised rate
    // from its construction on). A parent never rated leaves the child's own.
    if (rated && child->sampleRate != sampleRate)
        child->setSampleRate (sampleRate);
}
