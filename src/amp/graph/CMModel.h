#pragma once

#include "amp/graph/AmpUtilitiesPivotPointCollection.h"
#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/LKTableExchange.h"

/** A static soft-knee limiter: pivot points (-60, -60), (T, T), (0, T) with a
    60 dB knee sampled into a gain table; full scale gives the clip level
    10^(T/20). A threshold at or above 0 dB passes the signal unchanged.

    A table depends on its threshold alone and takes 3,000 cubic solves to
    sample, the costliest part of building a head: limiters built with the
    same threshold share one table per process, made by the first of them.
    A head's limiters are made without their table (TableWhenChosen) and
    given it when the head is first chosen (buildTable), so that an instance
    samples only the tables of the heads it plays.

    Threads: setThreshold and buildTable make the table on the caller's
    thread and hand it over without a lock; the audio thread picks the latest
    at block start. Only one thread at a time changes the threshold or builds
    the table. */
class CMModel : public KVAmpCompressorBasic
{
public:
    static constexpr float minValue_ = 0.001f;

    /** Asks for a limiter whose table waits for buildTable(). */
    struct TableWhenChosen {};

    /** A limiter with its table. */
    explicit CMModel (float thresholdDb, float unused = 0.0f);
    /** A limiter that passes the signal unchanged below full scale until
        buildTable() gives it its table (at once for a threshold at or above
        0 dB, which needs none). */
    CMModel (TableWhenChosen, float thresholdDb);

    void setThreshold (float dB) override;

    /** Hands the audio thread the table of the construction threshold, unless
        it has a table already (built, or set by setThreshold). */
    void buildTable() override;
    /** Lock-free, any thread. */
    bool hasTable() const override { return tableGiven.load (std::memory_order_acquire); }

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** The table the next block will use (audio thread, or tests between blocks). */
    const LimiterTable& currentTable() { return tables.acquire(); }

protected:
    static float shapeSample (float x, const LimiterTable& t);
    /** The table of `curve` at its construction threshold, sampled once per
        process and read-only afterwards (any thread but the audio thread). */
    static const LKTable& sharedTable (float thresholdDb, const AmpUtilities::PivotPointCollection& curve);

    AmpUtilities::PivotPointCollection limitCurve;
    LKTableExchange tables;

private:
    float constructionThresholdDb;
    std::atomic<bool> tableGiven { false };
};
