#pragma once

#include "amp/graph/AmpUtilitiesPivotPointCollection.h"
#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/LKTableExchange.h"

/** A static soft-knee limiter: pivot points (-60, -60), (T, T), (0, T) with a
    60 dB knee sampled into a gain table; full scale gives the clip level
    10^(T/20). A threshold at or above 0 dB passes the signal unchanged.

    Threads: setThreshold builds the new table on the caller's thread and
    hands it over without a lock; the audio thread picks the latest at block
    start. Only one thread at a time changes the threshold. */
class CMModel : public KVAmpCompressorBasic
{
public:
    static constexpr float minValue_ = 0.001f;

    explicit CMModel (float thresholdDb, float unused = 0.0f);

    void setThreshold (float dB) override;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** The table the next block will use (audio thread, or tests between blocks). */
    const LimiterTable& currentTable() { return tables.acquire(); }

protected:
    static float shapeSample (float x, const LimiterTable& t);

    AmpUtilities::PivotPointCollection limitCurve;
    LKTableExchange tables;
};
