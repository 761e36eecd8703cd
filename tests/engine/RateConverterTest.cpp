/*
 * Checks the conversion between the engine's sample rate and the host's: the doubling stage, the
 * stage giving two outputs for three inputs, the low-pass filter, and the whole chain in WavSRC.
 * The stages keep state between calls, so a caller asks getExpectedInputNumber what the next
 * outputs need and then hands that many inputs to interpolate. The chain follows the same order:
 * computeFrameCounts settles the engine frames for a chunk, then process converts them. The
 * signals are constants and sines, judged by level once the filters have settled.
 */
#include "engine/PolyphaseDecimator.h"
#include "engine/SRCFilter.h"
#include "engine/TwoXInterpolator.h"
#include "engine/WavSRC.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// The phase is worked out from the frame index in double precision, so rounding does not build up
// along the run.
std::vector<float> sine (int frames, double frequency, double rate)
{
    std::vector<float> v ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        v[(size_t) i] = (float) std::sin (2.0 * 3.14159265358979 * frequency * i / rate);
    return v;
}

std::unique_ptr<PolyphaseDecimator> makeTwoThirds (float filterRate)
{
    return std::make_unique<PolyphaseDecimator> (2, 3, WavSRC::coefficients2x_, std::make_shared<SRCFilter> (filterRate));
}

// Level of the mean square from index `from` on; a full-scale sine gives about -3 dB. `from` must
// be below the size, or the mean divides by zero.
double rmsDb (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return 10.0 * std::log10 (sum / (double) (v.size() - from));
}
} // namespace

TEST (TwoXInterpolator, OddRequestsGiveTheSameStreamAsEvenOnes)
{
    const auto input = sine (400, 1000.0, 44100.0);

    TwoXInterpolator even;
    std::vector<float> reference (800);
    even.interpolate (input.data(), 400, reference.data(), 800);

    TwoXInterpolator odd;
    std::vector<float> chunked;
    int consumed = 0;
    // These add up to 800 outputs, which must use exactly the 400 inputs.
    const int requests[] = { 7, 1, 2, 33, 100, 57, 3, 597 };
    for (int outFrames : requests)
    {
        // Asked before each interpolate, since the answer depends on what the requests so far have
        // left over.
        const int need = odd.getExpectedInputNumber (outFrames);
        std::vector<float> out ((size_t) outFrames);
        odd.interpolate (input.data() + consumed, need, out.data(), outFrames);
        consumed += need;
        chunked.insert (chunked.end(), out.begin(), out.end());
    }

    ASSERT_EQ (chunked.size(), reference.size());
    EXPECT_EQ (consumed, 400);
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_FLOAT_EQ (chunked[i], reference[i]) << "frame " << i;
}

TEST (TwoXInterpolator, ConstantInputSettlesToTheSameConstantOnBothBranches)
{
    TwoXInterpolator stage;
    std::vector<float> in (200, 0.5f), out (400);
    stage.interpolate (in.data(), 200, out.data(), 400);
    // Two neighbouring outputs, one from each branch of the doubled stream.
    EXPECT_NEAR (out[398], 0.5f, 1e-5f);
    EXPECT_NEAR (out[399], 0.5f, 1e-5f);
}

TEST (PolyphaseDecimator, OutputsTakenOneAtATimeConsumeTwoThenOneInput)
{
    auto stage = makeTwoThirds (96000.0f);
    std::vector<float> in (64, 0.0f);
    float out = 0.0f;
    // Three inputs for two outputs, split 2 then 1 because the phase carries over from call to
    // call.
    const int expected[] = { 2, 1, 2, 1, 2, 1 };
    const float* cursor = in.data();
    for (int n : expected)
    {
        EXPECT_EQ (stage->getExpectedInputNumber (1), n);
        stage->interpolate (cursor, n, &out, 1);
        cursor += n;
    }
}

TEST (PolyphaseDecimator, ExpectedInputsForSeveralOutputsFromEachPhase)
{
    auto stage = makeTwoThirds (96000.0f);
    // Asking does not advance the stage: from phase 0 the counts are 2, 2 + 1 and 2 + 1 + 2.
    EXPECT_EQ (stage->getExpectedInputNumber (1), 2);
    EXPECT_EQ (stage->getExpectedInputNumber (2), 3);
    EXPECT_EQ (stage->getExpectedInputNumber (3), 5);

    std::vector<float> in (4, 0.0f);
    float out = 0.0f;
    stage->interpolate (in.data(), 2, &out, 1);   // now at phase 1
    EXPECT_EQ (stage->getExpectedInputNumber (1), 1);
    EXPECT_EQ (stage->getExpectedInputNumber (2), 3);
}

TEST (PolyphaseDecimator, ConstantInputSettlesToTheMeanOfBothPhaseGains)
{
    auto stage = makeTwoThirds (96000.0f);
    std::vector<float> in (3000, 1.0f), out (2000);
    stage->interpolate (in.data(), 3000, out.data(), 2000);
    EXPECT_NEAR (out[1999], 1.002f, 1e-4f);
}

TEST (SRCFilter, PassesTheAudioBandAndStopsAboveTheCutOff)
{
    const double rate = 96000.0;
    auto pass = sine (9600, 1000.0, rate);
    auto stop = sine (9600, 30000.0, rate);
    // Measured before filtering, because process overwrites its buffer.
    const double passIn = rmsDb (pass, 4800);
    const double stopIn = rmsDb (stop, 4800);

    // One filter per signal, so the state left by one sine cannot leak into the other.
    SRCFilter filterA ((float) rate), filterB ((float) rate);
    filterA.process ((int) pass.size(), pass.data());
    filterB.process ((int) stop.size(), stop.data());

    EXPECT_LT (std::abs (rmsDb (pass, 4800) - passIn), 0.1);
    EXPECT_LT (rmsDb (stop, 4800) - stopIn, -20.0);
}

TEST (WavSRC, EngineRateAndStagesForEveryHostRate)
{
    // The 2:3 stage serves 32000 (48000 * 2 / 3) alone, and 64000 (48000 * 4 / 3) together with a
    // doubling.
    const struct { int host; int engine; int stages; } cases[] = {
        { 44100, 44100, 0 }, { 48000, 48000, 0 }, { 88200, 44100, 1 }, { 96000, 48000, 1 },
        { 176400, 44100, 2 }, { 192000, 48000, 2 }, { 32000, 48000, 1 }, { 64000, 48000, 2 },
        // No exact chain: the engine runs at the host rate rather than at a wrong pitch.
        { 50000, 50000, 0 }, { 22050, 22050, 0 },
    };
    for (const auto& c : cases)
    {
        WavSRC chain (c.host, 1024);
        EXPECT_EQ (chain.getEngineRate(), c.engine) << c.host;
        EXPECT_EQ (chain.getNumStages(), c.stages) << c.host;
    }
}

TEST (WavSRC, ChunksConvertEngineFramesToExactlyTheHostFrames)
{
    for (int host : { 32000, 64000, 88200, 96000, 176400, 192000 })
    {
        WavSRC chain (host, 1024);
        const double ratio = (double) chain.getEngineRate() / host;
        long long engineTotal = 0, hostTotal = 0;
        std::vector<float> in ((size_t) chain.getMaxEngineFrames(), 0.25f), out (1024);
        for (int chunk : { 1024, 1, 333, 1024, 17, 512, 1000 })
        {
            // Must come before process, which is given no frame count of its own.
            const int engineFrames = chain.computeFrameCounts (chunk);
            ASSERT_LE (engineFrames, chain.getMaxEngineFrames()) << host;
            const float* src[1] = { in.data() };
            float* dst[1] = { out.data() };
            chain.process (src, 1, dst);
            engineTotal += engineFrames;
            hostTotal += chunk;
        }
        // The chunks total 3911 host frames, so a 32000 host needs about 5866.5 engine frames. The
        // margin covers what the stages round or hold back, and must not grow with the number of
        // chunks.
        EXPECT_NEAR ((double) engineTotal, hostTotal * ratio, 3.0) << host;
        EXPECT_NEAR (out[999], 0.25f * (chain.getNumStages() > 0 && (host == 32000 || host == 64000) ? 1.002f : 1.0f), 1e-3f) << host;
    }
}
