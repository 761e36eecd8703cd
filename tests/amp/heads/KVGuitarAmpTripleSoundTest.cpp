// The triple head heard: every channel and voicing at both engine rates,
// through the real head object. Silence stays silent, a note's tail dies
// away without subnormal numbers, the gain knob drives harder (louder from
// its bottom, more harmonics, saturating at its top), the output stays
// bounded at every knob end, and channel and mode switches crossfade
// without a click.

#include "amp/heads/KVGuitarAmpTriple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using P = KVGuitarAmpTriple::ParamIndex;

namespace
{
struct Voicing
{
    // Both count from 0 and are passed to setParam as they stand.
    int channel, mode;
};
// Channel 1 has two modes here, channels 2 and 3 have three each. The tests that loop over
// voicings take them from this list, so a new mode is covered only once it is added.
const Voicing voicings[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 } };

// Each channel takes seven parameters in a row, its mode first and then six knobs, so the modes
// sit at 1, 8 and 15. The tests add 1 to 6 to this to reach a knob, which depends on ParamIndex
// keeping that order.
int modeIndex (int channel) { return 1 + 7 * channel; }

struct Signal
{
    std::vector<float> l, r;
    // Both sides start as silence and have the same length, which is why size can look at the left
    // one alone.
    explicit Signal (size_t n) : l (n), r (n) {}
    size_t size() const { return l.size(); }
};

/** A low open chord plucked every half second, peak about 0.5, with a little noise. */
Signal riff (int n, float fs)
{
    Signal s ((size_t) n);
    // The fixed seed makes each call with the same length and rate return the same samples.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.01f, 0.01f);
    for (int i = 0; i < n; ++i)
    {
        // The envelope runs on the time since the last pluck and has fallen to about 0.05 after
        // half a second. The sines run on the total time, so their phase carries on across a
        // pluck.
        const double t = i / (double) fs, local = std::fmod (t, 0.5);
        const double env = std::exp (-6.0 * local);
        const double x = env * 0.16 * (std::sin (2 * M_PI * 82.4 * t) + std::sin (2 * M_PI * 123.5 * t) + std::sin (2 * M_PI * 164.8 * t));
        s.l[(size_t) i] = (float) x + noise (rng);
        s.r[(size_t) i] = (float) x + noise (rng);
    }
    return s;
}

Signal sine (int n, float fs, double hz, double amplitude)
{
    Signal s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s.l[(size_t) i] = s.r[(size_t) i] = (float) (amplitude * std::sin (2 * M_PI * hz * i / fs));
    return s;
}

/** Runs [from, to) in 512-sample blocks; call may act between blocks. */
template <typename BeforeBlock>
void play (KVGuitarAmpTriple& head, Signal& s, size_t from, size_t to, BeforeBlock before)
{
    for (size_t at = from; at < to; at += 512)
    {
        // The callback gets the first frame of the coming block. It only sees from plus multiples
        // of 512, so an event tied to any other frame would not happen.
        before (at);
        float* const io[2] = { s.l.data() + at, s.r.data() + at };
        // The last block is cut to what remains: 44100 frames make 86 full blocks and one of 68.
        head.process ((int) std::min<size_t> (512, to - at), io);
    }
}
void play (KVGuitarAmpTriple& head, Signal& s) { play (head, s, 0, s.size(), [] (size_t) {}); }

/** A head at the rate, switched to the voicing and past the switch. */
void prepare (KVGuitarAmpTriple& head, float fs, Voicing v)
{
    head.setSampleRate (fs);
    head.setParam (P::channel, (float) v.channel);
    head.setParam (modeIndex (v.channel), (float) v.mode);
    // Half a second of silence gives the switch made above time to finish before anything is
    // measured. Knobs set before this call get the same time to settle.
    Signal quiet ((size_t) fs / 2);
    play (head, quiet);
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to; ++i)
        e += (double) x[i] * x[i];
    return std::sqrt (e / (double) (to - from));
}

double peak (const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    // A NaN never wins this comparison, so it would not show up in the result; a test that must
    // catch one has to look for it separately.
    for (size_t i = from; i < to; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

/** The largest step between neighbouring samples, a click's signature. */
double largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    double d = 0.0;
    // Starting one past from keeps both neighbours inside the range, so a step at its edge is not
    // counted.
    for (size_t i = from + 1; i < to; ++i)
        d = std::max (d, (double) std::abs (x[i] - x[i - 1]));
    return d;
}

struct Tone
{
    double levelDb = 0.0;
    double harmonicShare = 0.0;   // the part of the energy not in the fundamental
};

/** Level and the share of energy outside the fundamental (projected out). */
Tone measureTone (const std::vector<float>& x, size_t from, size_t to, double hz, float fs)
{
    double c = 0.0, s = 0.0, e = 0.0, mean = 0.0;
    // The mean is removed first, otherwise a constant offset would count as harmonic energy.
    for (size_t i = from; i < to; ++i)
        mean += x[i];
    mean /= (double) (to - from);
    for (size_t i = from; i < to; ++i)
    {
        const double ph = 2 * M_PI * hz * (double) i / fs, y = x[i] - mean;
        c += y * std::cos (ph);
        s += y * std::sin (ph);
        e += y * y;
    }
    const double n = (double) (to - from);
    // For a pure sine of amplitude A over whole cycles, c and s together give A x n / 2, so this
    // comes to A x A x n / 2, equal to e, and the share is 0. The tests measure 220 Hz over half a
    // second, which is 110 whole cycles.
    const double fundamental = 2.0 * (c * c + s * s) / n;
    return { 10.0 * std::log10 (e / n), std::max (0.0, 1.0 - fundamental / e) };
}

std::string name (float fs, Voicing v)
{
    return "rate " + std::to_string ((int) fs) + " channel " + std::to_string (v.channel + 1) + " mode " + std::to_string (v.mode);
}
} // namespace

TEST (TripleHeadSound, SilenceStaysSilentAndANotesTailDiesWithoutSubnormals)
{
    for (float fs : { 44100.0f, 48000.0f })
        for (auto v : voicings)
        {
            SCOPED_TRACE (name (fs, v));
            KVGuitarAmpTriple head;
            prepare (head, fs, v);
            // One buffer serves both parts. Only its first second is played as silence; the note
            // is then copied over the first half second and all four seconds are played.
            Signal s ((size_t) fs * 4);
            play (head, s, 0, (size_t) fs, [] (size_t) {});
            EXPECT_LT (peak (s.l, 0, (size_t) fs), 1.0e-9) << "silence in, silence out (below -180 dB)";

            // A note, then silence: the tail falls away and no sample is subnormal.
            const auto note = riff ((int) fs / 2, fs);
            std::copy (note.l.begin(), note.l.end(), s.l.begin());
            std::copy (note.r.begin(), note.r.end(), s.r.begin());
            play (head, s);
            int subnormal = 0;
            for (const auto* ch : { &s.l, &s.r })
                for (float x : *ch)
                    subnormal += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
            EXPECT_EQ (subnormal, 0);
            EXPECT_GT (peak (s.l, 0, (size_t) fs / 2), 0.01);
            // The last half second begins three seconds after the note has ended.
            EXPECT_LT (peak (s.l, s.size() - (size_t) fs / 2, s.size()), 1.0e-5) << "the tail has died away";
        }
}

TEST (TripleHeadSound, GainRaisesTheDriveAndTheHarmonics)
{
    const float fs = 44100.0f;
    for (auto v : voicings)
    {
        SCOPED_TRACE (name (fs, v));
        // Gain is the third knob after the mode, so this gives 4, 11 or 18.
        const int gainIndex = modeIndex (v.channel) + 3;
        const float gains[] = { 0.0f, 5.0f, 10.0f };
        Tone at[3];
        for (int g = 0; g < 3; ++g)
        {
            KVGuitarAmpTriple head;
            head.setParam (gainIndex, gains[g]);
            prepare (head, fs, v);
            auto s = sine ((int) fs, fs, 220.0, 0.05);
            play (head, s);
            // Only the second half of the tone is measured, once its start has passed.
            at[g] = measureTone (s.l, (size_t) fs / 2, (size_t) fs, 220.0, fs);
        }
        // Level is compared between 0 and 5 only, because near the top the head saturates and
        // level says little about drive. The share of harmonics is what tells full gain from none.
        EXPECT_GT (at[1].levelDb, at[0].levelDb) << "turning up from 0 is heard";
        EXPECT_GT (at[2].harmonicShare, at[0].harmonicShare) << "full gain distorts more";

        // At full gain, 20 dB more input comes out far less than 20 dB louder.
        double loudness[2] {};
        const double amplitudes[] = { 0.05, 0.5 };
        for (int a = 0; a < 2; ++a)
        {
            KVGuitarAmpTriple head;
            head.setParam (gainIndex, 10.0f);
            prepare (head, fs, v);
            auto s = sine ((int) fs, fs, 220.0, amplitudes[a]);
            play (head, s);
            loudness[a] = measureTone (s.l, (size_t) fs / 2, (size_t) fs, 220.0, fs).levelDb;
        }
        EXPECT_LT (loudness[1] - loudness[0], 12.0) << "saturates";
    }
}

TEST (TripleHeadSound, EveryKnobEndStaysFiniteAndBounded)
{
    for (float fs : { 44100.0f, 48000.0f })
        for (auto v : voicings)
            for (float end : { 0.0f, 10.0f })
            {
                SCOPED_TRACE (name (fs, v) + " knobs at " + std::to_string ((int) end));
                KVGuitarAmpTriple head;
                // This covers all six knobs of the channel. The mode, at offset 0, is left to
                // prepare.
                for (int k = 1; k <= 6; ++k)
                    head.setParam (modeIndex (v.channel) + k, end);
                prepare (head, fs, v);
                auto s = riff ((int) fs, fs);
                // 97 does not divide 512, so the spikes fall at changing places within the blocks.
                for (size_t i = 0; i < s.size(); i += 97)   // full-scale spikes on top
                    s.l[i] = s.r[i] = 1.0f;
                play (head, s);
                bool finite = true;
                for (const auto* ch : { &s.l, &s.r })
                    for (float x : *ch)
                        finite = finite && std::isfinite (x);
                EXPECT_TRUE (finite);
                EXPECT_LT (peak (s.l, 0, s.size()), 4.0);
                // A head that had gone silent would pass the two checks above, so the second half
                // must still carry sound.
                EXPECT_GT (rms (s.l, s.size() / 2, s.size()), 1.0e-4) << "alive";
            }
}

TEST (TripleHeadSound, TheBlockPatternDoesNotChangeTheSound)
{
    const float fs = 48000.0f;
    for (auto v : voicings)
    {
        SCOPED_TRACE (name (fs, v));
        KVGuitarAmpTriple even, odd;
        prepare (even, fs, v);
        prepare (odd, fs, v);
        // b is copied before the first head runs, because play overwrites a with its output.
        auto a = riff ((int) fs, fs), b = a;
        play (even, a);
        std::mt19937 rng (3);
        // Sizes run past the 512 used for the other head, so blocks both shorter and longer than
        // that are tried.
        std::uniform_int_distribution<int> size (1, 700);
        for (size_t at = 0; at < b.size();)
        {
            const int n = (int) std::min<size_t> ((size_t) size (rng), b.size() - at);
            float* const io[2] = { b.l.data() + at, b.r.data() + at };
            odd.process (n, io);
            at += (size_t) n;
        }
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max (worst, (double) std::abs (a.l[i] - b.l[i]));
        // The limit is relative to the loudest sample, 80 dB below it, so quiet and loud voicings
        // are held to the same standard.
        EXPECT_LT (worst, 1.0e-4 * peak (a.l, 0, a.size()));
    }
}

TEST (TripleHeadSound, ChannelAndModeSwitchesCrossfadeWithoutClicks)
{
    struct Switch
    {
        const char* what;
        int index;
        float from, to;
    };
    const Switch switches[] = {
        { "channel 3 to 1", P::channel, 2.0f, 0.0f },
        { "channel 3 to 2", P::channel, 2.0f, 1.0f },
        { "channel 3 Raw to Mod", P::ch3Mode, 2.0f, 0.0f },
        { "channel 2 Raw to Vin", P::ch2Mode, 2.0f, 1.0f },
        { "channel 1 Clean to Pushed", P::ch1Mode, 1.0f, 0.0f },
    };
    const float fs = 48000.0f;
    for (const auto& sw : switches)
    {
        SCOPED_TRACE (sw.what);
        KVGuitarAmpTriple head;
        head.setSampleRate (fs);
        // A mode switch is heard only on the channel being played, so that channel is selected
        // first. The channel 3 case selects none and relies on a new head starting there.
        if (sw.index == P::ch1Mode)
            head.setParam (P::channel, 0.0f);
        if (sw.index == P::ch2Mode)
            head.setParam (P::channel, 1.0f);
        head.setParam (sw.index, sw.from);
        auto s = sine ((int) fs * 2, fs, 110.0, 0.3);
        // This must be a multiple of 512, since the callback below compares it with block starts.
        // At 30720 frames the switch comes after 0.64 seconds.
        const size_t switchAt = 512 * 60;   // past the start
        play (head, s, 0, s.size(), [&] (size_t at) {
            if (at == switchAt)
                head.setParam (sw.index, sw.to);
        });
        // Each side's own largest step, in the second before and the half second after.
        const double before = largestStep (s.l, switchAt - 20000, switchAt);
        const double after = largestStep (s.l, s.size() - 20000, s.size());
        // The window covers the first quarter second after the switch, up to frame 42720, well
        // clear of the stretch measured for after, which starts at 76000.
        const double during = largestStep (s.l, switchAt, switchAt + (size_t) (0.25f * fs));
        // A crossfade may step about as far as the steeper of the two sounds, so the limit follows
        // the larger one, with a fifth to spare and a small fixed allowance for quiet sounds.
        EXPECT_LT (during, 1.2 * std::max (before, after) + 1.0e-3);
        // Without this, a switch that did nothing would pass the click check.
        EXPECT_GT (std::abs (rms (s.l, s.size() - 20000, s.size()) - rms (s.l, switchAt - 20000, switchAt)), 0.0)
            << "the switch changed the sound";
    }
}
