// The limiter heads make their limiters' tables when they are first chosen,
// not when they are made. A head chosen after the host prepared the rack, its
// tables made on another thread, and a head played without being chosen at
// all (it makes them in its first block) sound from their first block as a
// head whose limiters were given their tables before it was prepared.

#include "amp/heads/KVGuitarAmpModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** A limiter of a head and the threshold the head makes it with. */
struct HeadLimiter
{
    CMModel* model;
    float thresholdDb;
};

CMModel* limiterOf (KVAmpCompressorWrap& wrap) { return dynamic_cast<CMModel*> (&wrap.getModel()); }

void addTripleLimiters (GAMP_MESATRIPLE::TripleChannel& channel, std::vector<HeadLimiter>& out)
{
    for (int m = 0; m < channel.getNumModes(); ++m)
        for (int b = 0; b < channel.chain (m).gain.distortion.getNumBands(); ++b)
            if (auto* model = limiterOf (channel.chain (m).band (b)))
                out.push_back ({ model, -18.0f });
}

/** A limiter head as the tests make it, drive knob up so that its limiters work. */
struct LimiterHeadCase
{
    const char* name;
    std::function<std::unique_ptr<AmpProcessor>()> make;
    std::function<std::vector<HeadLimiter> (AmpProcessor&)> limiters;
};

template <typename Head>
std::function<std::unique_ptr<AmpProcessor>()> maker (std::function<void (Head&)> driveUp)
{
    return [driveUp]
    {
        auto head = std::make_unique<Head>();
        driveUp (*head);
        return std::unique_ptr<AmpProcessor> (std::move (head));
    };
}

const std::vector<LimiterHeadCase>& limiterHeads()
{
    static const std::vector<LimiterHeadCase> cases {
        { "57 Tweed", maker<KVGuitarAmp57D> ([] (auto& h) { h.gain.setValue (10.0f); }),
          [] (AmpProcessor& p)
          {
              auto& h = static_cast<KVGuitarAmp57D&> (p);
              return std::vector<HeadLimiter> { { limiterOf (h.gain.compressorWrap), -3.0f } };
          } },
        { "65 Twang", maker<KVGuitarAmpTwinReverb> ([] (auto& h) { h.volume.setValue (9.0f); }),
          [] (AmpProcessor& p)
          {
              auto& h = static_cast<KVGuitarAmpTwinReverb&> (p);
              return std::vector<HeadLimiter> { { limiterOf (h.volume.lowBand), -6.0f }, { limiterOf (h.volume.highBand), -6.0f } };
          } },
        { "Jazz 120", maker<KVGuitarAmpJC120> ([] (auto& h) { h.volume.setValue (9.0f); }),
          [] (AmpProcessor& p)
          {
              auto& h = static_cast<KVGuitarAmpJC120&> (p);
              return std::vector<HeadLimiter> { { limiterOf (h.volume.band2), -3.0f }, { limiterOf (h.volume.band3), -3.0f } };
          } },
        { "Lead 800", maker<KVGuitarAmpJCM800> ([] (auto& h) { h.volume.setValue (8.0f); }),
          [] (AmpProcessor& p)
          {
              auto& h = static_cast<KVGuitarAmpJCM800&> (p);
              return std::vector<HeadLimiter> { { limiterOf (h.volume.band2), -9.0f }, { limiterOf (h.volume.band3), -9.0f } };
          } },
        { "Metal Treble", maker<KVGuitarAmpTriple> ([] (auto& h) { h.setParam (KVGuitarAmpTriple::ch3Gain, 8.0f); }),
          [] (AmpProcessor& p)
          {
              auto& h = static_cast<KVGuitarAmpTriple&> (p);
              std::vector<HeadLimiter> out;
              addTripleLimiters (h.ch1, out);
              addTripleLimiters (h.ch2, out);
              addTripleLimiters (h.ch3, out);
              return out;
          } },
    };
    return cases;
}

/** A low chord, loud enough to drive the limiters, decaying, through
    `blocks` blocks of 512 frames; the head's left and right output. */
std::vector<float> playChord (AmpProcessor& head, float rate, int blocks = 12)
{
    std::vector<float> left (512), right (512), out;
    float* const io[2] = { left.data(), right.data() };
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            const double t = (double) (b * 512 + i) / rate;
            double x = 0.0;
            for (double hz : { 82.41, 123.47, 164.81 })
                x += 0.3 * std::sin (2.0 * M_PI * hz * t);
            left[(size_t) i] = (float) (x * std::exp (-1.5 * t));
            right[(size_t) i] = (float) (0.8 * x * std::exp (-1.5 * t));
        }
        head.process (512, io);
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
    }
    return out;
}

size_t firstDifferenceOf (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? SIZE_MAX : std::min (a.size(), b.size());
}
} // namespace

TEST (HeadTablesWhenChosen, AHeadSoundsFromItsFirstBlockAsOneWhoseTablesCameFirst)
{
    for (const auto& c : limiterHeads())
        for (float rate : { 44100.0f, 48000.0f })
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate));

            // Each limiter given the table of its threshold before the rate:
            // a table sampled for it alone, as a threshold change makes it.
            auto reference = c.make();
            for (const auto& l : c.limiters (*reference))
            {
                ASSERT_NE (l.model, nullptr);
                l.model->setThreshold (l.thresholdDb);
            }
            ASSERT_TRUE (reference->isReadyToPlay());
            reference->setSampleRate (rate);
            const auto expected = playChord (*reference, rate);

            // Chosen after the host prepared it, its tables made on another thread.
            auto chosen = c.make();
            chosen->setSampleRate (rate);
            EXPECT_FALSE (chosen->isReadyToPlay()) << "a head made is not ready before it is chosen";
            std::thread worker ([&chosen] { chosen->wantTables(); });
            worker.join();
            EXPECT_TRUE (chosen->isReadyToPlay());
            const auto chosenSound = playChord (*chosen, rate);

            // Played without being chosen: its first block makes the tables.
            auto unchosen = c.make();
            unchosen->setSampleRate (rate);
            const auto unchosenSound = playChord (*unchosen, rate);
            EXPECT_TRUE (unchosen->isReadyToPlay());

            // The limiters are heard: opened, they let the chord through otherwise.
            auto open = c.make();
            for (const auto& l : c.limiters (*open))
                l.model->setThreshold (0.0f);
            open->setSampleRate (rate);
            const auto openSound = playChord (*open, rate);

            EXPECT_EQ (firstDifferenceOf (chosenSound, expected), SIZE_MAX) << "of " << expected.size() << " samples";
            EXPECT_EQ (firstDifferenceOf (unchosenSound, expected), SIZE_MAX) << "of " << expected.size() << " samples";
            EXPECT_NE (firstDifferenceOf (openSound, expected), SIZE_MAX) << "the limiters shape the chord";
        }
}
