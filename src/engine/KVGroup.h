#pragma once

#include "engine/KVEnvelopeConfig.h"
#include "engine/KVSample.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class KVGroup;

/** Where one player stands in a cycle's round robin. */
struct KVCyclePosition
{
    int32_t rrPosition = 0;
    int32_t rrOffset = 0;
};

/** One note range and velocity layer of a group with its round-robin takes.
    The takes never change after load. Each instrument keeps its own round
    robin by the cycle's serial (so instances never move each other's); the
    cycle's own rrPosition and rrOffset serve lookups without one (written
    by the audio thread that looks samples up, reset by resetCycle). */
struct KVCycle
{
    std::vector<std::unique_ptr<KVSample>> takes;
    int32_t id = 0;
    int32_t noteRangeL = 0;
    int32_t noteRangeR = 0;
    int32_t velBottom = 0;
    int32_t velTop = 0;
    int32_t velLayer = 0;
    int32_t rrPosition = 0;
    int32_t rrOffset = 0;
    int32_t serial = -1;   // unique in the process, given when the cycle joins its group
    KVGroup* ownerGroup = nullptr;
};

/** One articulation of one database: its cycles, the number of velocity
    layers at each cycle's left note, and the envelope defaults voices copy.
    Built on the loading thread; unchanged while the pool publishes it. */
class KVGroup
{
public:
    static constexpr float minimumAttack = 0.001f;
    static constexpr float minimumDecay = 0.02f;
    static constexpr float minimumRelease = 0.001f;

    KVGroup (int32_t groupId, std::string groupName, std::string databaseName);

    /** Sets the envelope from a configuration's Attack, Decay, Sustain and Release. */
    void setEnvelope (double attack, double decay, double sustain, double release);

    /** Appends a cycle and counts one more layer at its left note. */
    KVCycle* addCycle (std::unique_ptr<KVCycle> cycle);

    /** One more than the largest cycle serial given so far (any thread). */
    static int32_t cycleSerialLimit();

    /** The first cycle with this id, or null. */
    KVCycle* findCycleById (int32_t cycleId) const;

    int32_t id;
    bool layered = true;
    std::string name;
    std::string dbName;
    std::vector<std::unique_ptr<KVCycle>> cycles;
    std::map<int32_t, int32_t> layerCounts;
    KVEnvelopeConfig envelope;
};
