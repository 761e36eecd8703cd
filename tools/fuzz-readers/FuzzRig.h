#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>

/** What the reader targets run against: JUCE initialised on the fuzzing
    thread, the product's folders in a temporary root, one plug-in instance
    as a host holds it, and a small database in the instrument folder. */
class FuzzRig
{
public:
    static FuzzRig& get();

    /** The instance, created on first use (the database targets do without). */
    Kgrt3AudioProcessor& processor();

    /** Writes bytes to a file of the scratch folder and returns it. */
    juce::File writeScratch (const juce::String& fileName, const void* data, size_t size) const;

    /** Lets queued messages run now and then, as a host's message loop would. */
    void dispatchMessages();

    /** The instrument folder, holding "Seed.kvp" and "Seed_DBConfig.cf". */
    juce::File instrumentFolder;
    juce::File scratchFolder;
    /** Byte offsets of the records of "Seed.kvp". */
    std::vector<int64_t> seedOffsets;

private:
    FuzzRig();
    void makeSeedDatabase();

    juce::File root;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<Kgrt3AudioProcessor> instance;
    int inputsSinceDispatch = 0;
};
