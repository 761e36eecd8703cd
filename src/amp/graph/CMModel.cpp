/*
 * Limits each sample by a gain looked up from its own level, without an envelope. The curve of
 * three pivot points is sampled into a table on the calling thread and published through the
 * exchange, from which process acquires one table per block. tableGiven records that the
 * construction threshold's table is no longer needed.
 */
#include "amp/graph/CMModel.h"
#include "amp/graph/GainHelperV2.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

CMModel::CMModel (float thresholdDb, float) : CMModel (TableWhenChosen {}, thresholdDb)
{
    buildTable();
}

CMModel::CMModel (TableWhenChosen, float thresholdDb)
    : KVAmpCompressorBasic (dbToGain (thresholdDb), 0),
      limitCurve (-60.0f, 0.0f, -60.0f, 0.0f, 1.0f, 0.02f),
      constructionThresholdDb (thresholdDb)
{
    // The order matters, since setThreshold moves points 1 and 2 by index. At -12 dB the curve
    // runs from (-60, -60) through (-12, -12) to (0, -12).
    limitCurve.addPoint ({ -60.0f, -60.0f });
    limitCurve.addPoint ({ thresholdDb, thresholdDb });
    limitCurve.addPoint ({ 0.0f, thresholdDb });
    if (thresholdDb >= 0.0f)
    {
        tables.publishSettings (dbToGain (thresholdDb), false);
        tableGiven.store (true, std::memory_order_release);
    }
}

void CMModel::buildTable()
{
    // Also holds after setThreshold, so a late call can't put the construction threshold's table
    // over a newer one.
    if (hasTable())
        return;
    tables.publish (sharedTable (constructionThresholdDb, limitCurve), dbToGain (constructionThresholdDb), true);
    tableGiven.store (true, std::memory_order_release);
}

const LKTable& CMModel::sharedTable (float thresholdDb, const AmpUtilities::PivotPointCollection& curve)
{
    static std::mutex mutex;
    static std::map<uint32_t, std::unique_ptr<LKTable>> byThreshold;
    uint32_t key = 0;   // the threshold's bits: every value, even a NaN, finds only its own table
    std::memcpy (&key, &thresholdDb, sizeof key);
    std::lock_guard<std::mutex> lock (mutex);
    auto& table = byThreshold[key];
    // Sampled under the lock, so two threads asking for one threshold can't both do the work.
    // Entries are not erased, which keeps the returned reference valid.
    if (table == nullptr)
        table = curve.genLKTable();
    return *table;
}

void CMModel::setThreshold (float dB)
{
    if (dB >= 0.0f)
    {
        tables.publishSettings (1.0f, false);
    }
    else
    {
        limitCurve.movePoint (1, { dB, dB }, false);
        limitCurve.movePoint (2, { 0.0f, dB }, true);
        tables.publish (*limitCurve.genLKTable(), dbToGain (dB), true);
    }
    // The threshold set here replaces the construction one's table for good.
    tableGiven.store (true, std::memory_order_release);
}

float CMModel::shapeSample (float x, const LimiterTable& t)
{
    const float a = std::abs (x);
    float level = a > 0.0f ? 20.0f * std::log10 (a) : -100.0f;
    if (level <= -100.0f)
        level = -100.0f;
    // Full scale and above skip the table: at a threshold of -6 dB, 1.5 becomes about 0.501 and
    // -1.5 its negative.
    if (a >= 1.0f)
        return std::copysign (t.clipLevel, x);
    // A sample of 0.1 is looked up at -20 dB; at -60 dB and below samples pass unchanged.
    if (level > -60.0f)
        return (float) (x * t.gainAt (level));
    return x;
}

void CMModel::process (int n, float* x)
{
    const auto& t = tables.acquire();
    if (! t.active || ! t.valid)
        return;
    for (int i = 0; i < n; ++i)
        x[i] = shapeSample (x[i], t);
}

void CMModel::process (int n, float* const* ch)
{
    const auto& t = tables.acquire();
    if (! t.active || ! t.valid)
        return;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ch[c][i] = shapeSample (ch[c][i], t);
}
