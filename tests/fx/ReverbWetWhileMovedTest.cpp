// The reverb's wet signal while its response is replaced: a new response
// takes over the tail of what the reverb heard, so moving its size or type,
// once or every block, neither dips the wet level nor silences it.
//
// The rack runs as the audio thread runs it (changes from the audio thread
// built on the build worker, hand-overs taken at the start of each block),
// in blocks paced as a host's callback paces them, over steady noise; the
// wet signal is what the rack adds to its input.

#include "fx/KVFxModuleV1.h"
#include "shared/KVBuildWorker.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace wetWhileMoved
{
constexpr double rate = 44100.0;   // the rack's rate without an instrument
constexpr int block = 256;
constexpr int window = 441;        // 10 ms

/** A rack with only its reverb on, fed steady noise block by block; keeps the
    wet level of every 10 ms window. */
class WetRig
{
public:
    WetRig()
    {
        rack.setBuildWorker (&worker);
        rack.reInit (false);
        for (auto [id, value] : { std::pair { 195, 1.0f }, { 198, 2.0f }, { 199, 100.0f } })
            rack.setParameter (id, value);
    }

    ~WetRig() { worker.stop(); }

    /** Blocks for the given time; before each, change (on this, the audio thread) makes its moves. */
    template <typename Change>
    void play (double seconds, Change&& change)
    {
        const int blocks = (int) (seconds * rate) / block;
        for (int b = 0; b < blocks; ++b)
        {
            pace();
            change (b);
            rack.takeHandOvers();
            runBlock();
        }
    }

    void play (double seconds) { play (seconds, [] (int) {}); }

    void set (int id, float value) { rack.setParameter (id, value, true); }

    /** Window levels in dB from the window at or after `from` seconds, as many as cover `seconds`. */
    std::vector<double> levels (double from, double seconds) const
    {
        const auto first = (size_t) (from * rate / window), count = (size_t) (seconds * rate / window);
        return { windowDb.begin() + (long) std::min (first, windowDb.size()),
                 windowDb.begin() + (long) std::min (first + count, windowDb.size()) };
    }

    double now() const { return (double) frames / rate; }

private:
    void pace()
    {
        const auto due = start + std::chrono::duration<double> ((double) frames / rate);
        std::this_thread::sleep_until (std::chrono::time_point_cast<std::chrono::steady_clock::duration> (due));
    }

    void runBlock()
    {
        juce::AudioBuffer<float> buffer (2, block), input (2, block);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                input.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
        buffer.makeCopyOf (input);
        juce::dsp::AudioBlock<float> audio (buffer);
        juce::dsp::ProcessContextReplacing<float> context (audio);
        rack.processBlock (context);
        for (int i = 0; i < block; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const double wet = (double) buffer.getSample (c, i) - (double) input.getSample (c, i);
                energy += wet * wet;
            }
            if (++inWindow == window)
            {
                windowDb.push_back (10.0 * std::log10 (energy / (2.0 * window) + 1e-30));
                energy = 0.0;
                inWindow = 0;
            }
        }
        frames += block;
    }

    KVBuildWorker worker;
    KVFxModuleV1 rack { nullptr, nullptr };
    juce::Random random { 3 };
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    juce::int64 frames = 0;
    double energy = 0.0;
    int inWindow = 0;
    std::vector<double> windowDb;
};

double mean (const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0.0 : sum / (double) v.size();
}

double lowest (const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element (v.begin(), v.end());
}

double highest (const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element (v.begin(), v.end());
}

/** Windows at least 100 dB below the steady wet level: digital silence, or as good as. */
int silentWindows (const std::vector<double>& v, double steadyDb)
{
    return (int) std::count_if (v.begin(), v.end(), [steadyDb] (double db) { return db < steadyDb - 100.0; });
}
} // namespace wetWhileMoved

TEST (ReverbWetWhileMoved, TheWetLevelHoldsWhileSizeAndTypeMove)
{
    using namespace wetWhileMoved;
    struct Case
    {
        const char* name;
        double movingSeconds;
        int everyBlocks;    // a change every this many blocks
        double allowedDipDb;   // the large hall plays 1 dB below the hall: part of it while the type moves
    };
    const Case cases[] = {
        { "one size change", 0.01, 1000, 2.0 },
        { "size and type (and an EQ band, the compressor) every block", 2.0, 1, 4.0 },
        { "size and type (and an EQ band, the compressor) every fourth block", 2.0, 4, 4.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WetRig rig;
        rig.play (3.0);   // the reverb full of the noise
        // Hall and large hall (level-matched by their compensation within
        // 1 dB, which the allowance includes), sizes 60 to 140.
        const auto steady = rig.levels (2.0, 1.0);
        const double steadyDb = mean (steady);
        const double movesFrom = rig.now();
        rig.play (c.movingSeconds, [&] (int b)
        {
            if (b % c.everyBlocks != 0)
                return;
            const int move = b / c.everyBlocks;
            rig.set (199, (float) (60 + (move * 7) % 81));
            if (c.everyBlocks < 1000)
            {
                rig.set (198, (float) (2 + move % 2));
                // The EQ band's and the compressor's builds share the worker (both units off: the dry signal stays as it is).
                rig.set (83, (float) (200 + (move * 97) % 4000));
                rig.set (65, (float) (-(move % 40)));
            }
        });
        rig.play (0.5);
        const auto heard = rig.levels (movesFrom, c.movingSeconds + 0.5);
        const double dip = lowest (heard) - steadyDb, rise = highest (heard) - steadyDb;
        std::cout << "[ figures  ] " << c.name << ": steady wet " << steadyDb << " dB (its 10 ms windows "
                  << lowest (steady) - steadyDb << " to +" << highest (steady) - steadyDb << " dB), lowest 10 ms window "
                  << dip << " dB from it, highest " << rise << " dB, " << silentWindows (heard, steadyDb)
                  << " silent windows" << std::endl;
        EXPECT_GT (dip, -c.allowedDipDb);
        EXPECT_LT (rise, 3.0);
        EXPECT_EQ (silentWindows (heard, steadyDb), 0);
    }
}
