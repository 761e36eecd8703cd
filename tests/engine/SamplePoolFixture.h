#pragma once

// Small databases built inside a test: a packed file of records whose frames
// carry known values, and a configuration naming them, in the instrument
// folder the settings point at.

#include "engine/KVDBConfigWriter.h"
#include "engine/KVPackedFileWriter.h"
#include "engine/KVSamplePool.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "support/TestFolders.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace samplepool_test
{
/** The instrument folder of these tests; "InstDir" points at it. */
inline juce::File instrumentFolder()
{
    auto folder = TestFolders::getRoot().getChildFile ("Instruments-test");
    folder.createDirectory();
    const auto appName = juce::String (LocalAppInfo::getInstance().getAppName());
    if (KVProperty::readKey ("inst", appName, "InstDir").toString() != folder.getFullPathName())
    {
        KVFirstStart::install();
        KVProperty::setKey ("inst", appName, "InstDir", folder.getFullPathName());
    }
    return folder;
}

/** Frames whose value tells where they came from: frame i of record r. */
inline float frameValue (int record, int64_t frame)
{
    return static_cast<float> ((record * 7 + frame) % 20000) / 32768.0f;
}

inline std::vector<float> rampFrames (int record, int64_t frames)
{
    std::vector<float> v (static_cast<size_t> (frames));
    for (int64_t i = 0; i < frames; ++i)
        v[static_cast<size_t> (i)] = frameValue (record, i);
    return v;
}

class FixtureDB
{
public:
    explicit FixtureDB (const std::string& dbName, const std::string& configName = {})
        : name (dbName), folder (instrumentFolder()), config (juce::String (configName.empty() ? dbName : configName)),
          packedName (juce::String (dbName) + ".kvp"),
          packed (std::make_unique<KVPackedFileWriter> (folder.getChildFile (packedName)))
    {
        config.addCompactFile (packedName);
    }

    /** Appends a record of ramp frames; returns its offset. */
    int64_t addRecord (int64_t frames, int bytesPerSample = 2)
    {
        return packed->addRecord (rampFrames (recordCount++, frames), 1, bytesPerSample);
    }

    void addGroup (int id, const juce::String& groupName, double attack = 0.01, double decay = 1.0,
                   double sustain = -6.0, double release = 0.2)
    {
        config.addGroup ({ id, groupName, attack, decay, sustain, release });
    }

    void addCycle (int id, int owner, int note, int layer, int noteRight = -1)
    {
        KVDBConfigWriter::Cycle c;
        c.id = id;
        c.ownerGroupId = owner;
        c.noteRangeL = note;
        c.noteRangeR = noteRight < 0 ? note : noteRight;
        c.velLayer = layer;
        config.addCycle (c);
    }

    /** A sample of a group's cycle at a record; take counts from 1. */
    KVDBConfigWriter::Sample& addSample (const juce::String& groupName, int cycleId, int take, int64_t offset,
                                         int note = 40, int layer = 0)
    {
        KVDBConfigWriter::Sample s;
        s.sampleId = static_cast<int> (samples.size()) + 1;
        s.groupName = groupName;
        s.rootNote = note;
        s.velLayer = layer;
        s.cycleGroupId = cycleId;
        s.cycle = take;
        s.compactFileName = packedName;
        s.offset = offset;
        samples.push_back (s);
        return samples.back();
    }

    /** Writes the packed file and the configuration. */
    void write()
    {
        packed->finish();
        for (const auto& s : samples)
            config.addSample (s);
        samples.clear();
        config.write (configFile());
    }

    juce::File configFile() const { return folder.getChildFile (juce::String (name) + "_DBConfig.cf"); }
    juce::File packedFile() const { return folder.getChildFile (packedName); }

    std::string name;
    juce::File folder;
    KVDBConfigWriter config;
    juce::String packedName;
    std::unique_ptr<KVPackedFileWriter> packed;
    std::vector<KVDBConfigWriter::Sample> samples;
    int recordCount = 0;
};

/** Finds a sample with the usual arguments of a main-layer note-on. */
inline KVSample* find (const std::string& db, int group, int note, int velocity, std::vector<int> splits = {},
                       int cycleMode = 0)
{
    KVGroup* g = nullptr;
    int counter = 0;
    return KVSamplePool::getInstance()->findSample (db, group, note, velocity, splits, g, cycleMode, counter, false,
                                                    nullptr, -1);
}
} // namespace samplepool_test
