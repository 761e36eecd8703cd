// What each pedal does to a tone, measured at the board's output: a quiet
// tone passes cleanly and a loud one is distorted, the frequencies are
// shaped as the pedal's voicing says, and the board switched off leaves the
// tone untouched.

#include "amp/heads/KVGuitarPedalModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pedalsound
{
constexpr double rate = 48000.0;
enum Pedal { deluxe = 0, champ = 1, ts808 = 2, hm2 = 3 };
const char* const names[] = { "deluxe", "champ", "ts808", "hm2" };

/** A tone through the board with the pedal chosen and on from the start:
    the settled last 0.2 s of 0.5 s. */
std::vector<float> played (KVGuitarPedalModule& board, double hz, double amplitude)
{
    const int total = (int) (0.5 * rate), kept = (int) (0.2 * rate);
    std::vector<float> left (512), right (512), out;
    for (int start = 0; start < total; start += 512)
    {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * hz * (start + i) / rate));
        float* const io[2] = { left.data(), right.data() };
        board.process (512, io);
        if (start + 512 > total - kept)
            out.insert (out.end(), left.begin(), left.end());
    }
    return out;
}

/** The amplitude of the partial at hz, through a Hann window (the other
    partials, dozens of bins away, leak nothing measurable into it). */
double partial (const std::vector<float>& x, double hz)
{
    double s = 0.0, c = 0.0, weights = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) x.size());
        s += w * x[i] * std::sin (2.0 * M_PI * hz * (double) i / rate);
        c += w * x[i] * std::cos (2.0 * M_PI * hz * (double) i / rate);
        weights += w;
    }
    return 2.0 * std::hypot (s, c) / weights;
}

double db (double x) { return 20.0 * std::log10 (x + 1.0e-15); }

/** The harmonics 2 to 8 against the fundamental, in dB. */
double distortionDb (const std::vector<float>& x, double hz)
{
    double harmonics = 0.0;
    for (int k = 2; k <= 8; ++k)
        harmonics += std::pow (partial (x, k * hz), 2.0);
    return db (std::sqrt (harmonics) / partial (x, hz));
}

struct Board
{
    explicit Board (int pedal)
    {
        board.setSampleRate ((float) rate);
        board.setPedalType (pedal);
        board.setEnabled (true);
        board.reset();   // on before the audio starts: no fade
    }

    /** Gain in dB of a quiet tone (-50 dBFS, under every pedal's clipping). */
    double quietGainDb (double hz)
    {
        board.reset();
        return db (partial (played (board, hz, quiet), hz) / quiet);
    }

    static constexpr double quiet = 0.00316;
    KVGuitarPedalModule board;
};

TEST (PedalSound, EachPedalPassesAQuietToneCleanlyAndDistortsALoudOne)
{
    for (int pedal : { deluxe, champ, ts808, hm2 })
    {
        SCOPED_TRACE (names[pedal]);
        Board b (pedal);
        EXPECT_LT (distortionDb (played (b.board, 220.0, Board::quiet), 220.0), -40.0) << "quiet";
        b.board.reset();
        EXPECT_GT (distortionDb (played (b.board, 220.0, 0.5), 220.0), -20.0) << "loud";
    }
}

// The voicings, each from the pedal's own equaliser and drive curves.
TEST (PedalSound, EachPedalShapesTheFrequenciesItsVoicingSays)
{
    {
        SCOPED_TRACE ("deluxe: -36 dB shelf under 50 Hz, +15 dB broad peak at 300 Hz, -9 dB shelf over 12 kHz");
        Board b (deluxe);
        const double at300 = b.quietGainDb (300.0);
        EXPECT_LT (b.quietGainDb (25.0), at300 - 20.0);
        EXPECT_GT (at300, 10.0) << "the broad peak lifts the middle";
        EXPECT_LT (b.quietGainDb (18000.0), b.quietGainDb (6000.0) - 3.0);
    }
    {
        SCOPED_TRACE ("champ: flat at drive 0; at drive 10, -36 dB under 180 Hz and -30 dB over 4 kHz");
        Board b (champ);
        const double mid = b.quietGainDb (1000.0);
        for (double hz : { 60.0, 12000.0 })
            EXPECT_NEAR (b.quietGainDb (hz), mid, 1.5) << hz << " Hz at drive 0";
        b.board.champ.drive.setValue (10.0f);
        const double driven = b.quietGainDb (1000.0);
        EXPECT_LT (b.quietGainDb (40.0), driven - 20.0);
        EXPECT_LT (b.quietGainDb (15000.0), driven - 15.0);
    }
    {
        SCOPED_TRACE ("ts808: a -33 dB shelf under 50 Hz; the tone knob moves a first-order low-pass from 750 Hz (5) to 3 kHz (10)");
        Board b (ts808);
        EXPECT_LT (b.quietGainDb (20.0), b.quietGainDb (200.0) - 15.0);
        const double dark = b.quietGainDb (6000.0);
        b.board.ts808.tone.setValue (10.0f);
        EXPECT_NEAR (b.quietGainDb (6000.0), dark + 11.1, 1.5) << "-18.1 dB three octaves over the corner, -7 dB one octave over";
    }
    {
        SCOPED_TRACE ("hm2: order-4 high-pass at 60 Hz, order-3 low-pass at 4 kHz");
        Board b (hm2);
        EXPECT_LT (b.quietGainDb (25.0), b.quietGainDb (250.0) - 20.0) << "24 dB an octave under 60 Hz";
        EXPECT_LT (b.quietGainDb (16000.0), b.quietGainDb (4000.0) - 25.0) << "18 dB an octave over 4 kHz";
    }
}

TEST (PedalSound, TheBoardSwitchedOffLeavesTheToneUntouched)
{
    for (int pedal : { deluxe, champ, ts808, hm2 })
    {
        KVGuitarPedalModule board;
        board.setSampleRate ((float) rate);
        board.setPedalType (pedal);
        board.setEnabled (false);
        board.reset();
        const auto out = played (board, 220.0, 0.5);
        const int kept = (int) out.size(), first = (int) (0.5 * rate) / 512 * 512 + 512 - kept;
        double worst = 0.0;
        for (int i = 0; i < kept; ++i)
            worst = std::max (worst, std::abs (out[(size_t) i] - 0.5 * std::sin (2.0 * M_PI * 220.0 * (first + i) / rate)));
        EXPECT_LT (worst, 1.0e-6) << names[pedal];
    }
}
} // namespace pedalsound
