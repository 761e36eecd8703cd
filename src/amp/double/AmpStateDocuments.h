#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The embedded operating points of the double head's triode stages: one
    document per stage family and rate choice (44100, 48000, 88200, and one
    for every other rate, which holds the 96000 Hz point). */
namespace AmpStateDocuments
{
/** The rate column a stage built at `sampleRate` reads: only the integer
    part of the rate counts. */
juce::String rateKey (float sampleRate);

/** The resource name of one document, e.g. "Ch3V2a" + "44100". */
juce::String resourceName (const juce::String& stage, const juce::String& rate);

/** Parses the embedded document of a stage for a rate; nullptr when it is
    missing or not well formed (the stage then starts at rest). */
std::unique_ptr<juce::XmlElement> load (const juce::String& stage, float sampleRate);

/** The rates the documents are made for, in rate-key order. */
constexpr float documentRates[4] = { 44100.0f, 48000.0f, 88200.0f, 96000.0f };
} // namespace AmpStateDocuments
