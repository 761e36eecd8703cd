#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Builds a database configuration document and writes it as the base-64
    "_DBConfig.cf" file the pool reads. Used by the library generator and by
    tests that build small databases. */
class KVDBConfigWriter
{
public:
    struct Group
    {
        int id = 0;
        juce::String name;
        double attack = 0.001, decay = 1.0, sustain = 0.0, release = 0.2;
    };

    struct Cycle
    {
        int id = 0;
        int ownerGroupId = 0;
        int noteRangeL = 0, noteRangeR = 0;
        int velBottom = 1, velTop = 127, velLayer = 0;
    };

    struct Sample
    {
        int sampleId = 0;
        juce::String groupName;
        int rootNote = 0, noteRangeLeft = 0, noteRangeRight = 0;
        int velBottom = 1, velTop = 127, velLayer = 0;
        int64_t startSamplePos = 0, endSamplePos = 0;
        int useLoop = 0;
        int64_t loopStartPos = 0, loopEndPos = 0, cueStartPos = 0;
        int tune = 0;
        double gain = 1.0;
        int useCue = 0;
        int64_t cueOffset = 0, cueNumFrames = 0;
        int cycleGroupId = 0;
        int cycle = 1;
        bool isDoublingEnabled = false, isTuningEnabled = false;
        juce::String compactFileName;
        int64_t offset = 0;
    };

    explicit KVDBConfigWriter (const juce::String& dbName);

    void addCompactFile (const juce::String& fileName);
    void addGroup (const Group& group);
    void addCycle (const Cycle& cycle);
    void addSample (const Sample& sample);

    const juce::XmlElement& getDocument() const { return *root; }

    /** Writes the encoded document; false when the file cannot be written. */
    bool write (const juce::File& file) const;

private:
    std::unique_ptr<juce::XmlElement> root;
    juce::XmlElement* compact;
    juce::XmlElement* groups;
    juce::XmlElement* cycles;
    juce::XmlElement* samples;
};
