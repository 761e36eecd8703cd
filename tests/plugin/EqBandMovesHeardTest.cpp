// An EQ band moved while strummed chords play, as a host's automation or a
// learned controller moves it: jumps between two settings, a step every
// block, a smooth sweep. However fast a band's frequency, gain or Q moves,
// the output is never much louder than the band held still at the settings
// it moves between (and, for a sweep, those it passes through).

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double movesRate = 48000.0;
constexpr int movesReverbOn = 195, movesEqOn = 73, movesType = 75, movesFreq = 83, movesQ = 91, movesGain = 99;

enum class Motion
{
    jumps,        // between the two settings every 0.3 s
    everyBlock,   // between the two settings every block
    sweep         // a smooth glide from one to the other and back, a step every block
};

struct BandSetting
{
    int type;     // 0 low cut, 1 low shelf, 2 peak, 3 high shelf, 4 high cut
    float frequency, gainDb, q;
};

struct BandMove
{
    std::string name;
    BandSetting band;   // band 1 before the move
    int id;             // the control moved
    float a, b;         // the settings it moves between
    Motion motion;
    int blockFrames;
};

/** A setting between a and b: frequency and Q on a log scale, gain in dB. */
float between (const BandMove& c, double share)
{
    if (c.id == movesGain)
        return (float) ((double) c.a + ((double) c.b - (double) c.a) * share);
    return (float) std::exp (std::log ((double) c.a) + (std::log ((double) c.b) - std::log ((double) c.a)) * share);
}

/** Where the moving control stands at a block. */
float movedValue (const BandMove& c, int block, double seconds)
{
    switch (c.motion)
    {
        case Motion::jumps: return ((int) (seconds / 0.3)) % 2 == 0 ? c.a : c.b;
        case Motion::everyBlock: return block % 2 == 0 ? c.a : c.b;
        case Motion::sweep:
        {
            const double phase = std::fmod (seconds, 2.0);   // a to b in 1 s, and back
            return between (c, phase < 1.0 ? phase : 2.0 - phase);
        }
    }
    return c.a;
}

/** Chords struck every 0.6 s for 4 s with band 1 set up as the case says;
    its control moved as the case says, or held at `held`. Mono output. */
std::vector<float> strum (const BandMove& c, bool move, float held)
{
    ListeningRig rig (movesRate, true, c.blockFrames);
    rig.fromEditor (movesReverbOn, 0.0f);
    rig.fromHost (movesEqOn, 1.0f);
    rig.fromEditor (movesType, (float) c.band.type);   // the host does not see the band's kind
    rig.fromHost (movesFreq, c.band.frequency);
    rig.fromHost (movesQ, c.band.q);
    rig.fromHost (movesGain, c.band.gainDb);
    rig.fromHost (c.id, move ? c.a : held);
    rig.render (0.3);   // the EQ's fade-in ends
    rig.output.clear();

    const std::vector<std::vector<int>> chords { { 40, 47, 52, 56, 59, 64 }, { 45, 52, 57, 61, 64 },
                                                 { 43, 47, 50, 55, 59, 67 }, { 38, 45, 50, 57, 62, 66 } };
    const int blocks = (int) (4.0 * movesRate / c.blockFrames);
    const int strikeEvery = (int) (0.6 * movesRate / c.blockFrames);
    for (int block = 0; block < blocks; ++block)
    {
        const double seconds = (double) block * c.blockFrames / movesRate;
        if (block % strikeEvery == 0)
        {
            const auto& chord = chords[(size_t) (block / strikeEvery) % chords.size()];
            for (int note = 36; note < 72; ++note)
                rig.pending.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            for (int note : chord)
                rig.pending.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 115), 0);
        }
        if (move)
            rig.fromHost (c.id, movedValue (c, block, seconds));
        rig.render ((double) c.blockFrames / movesRate);
    }
    return rig.output;
}

/** The loudest 10 ms window's RMS level, dBFS. */
double loudestWindowDb (const std::vector<float>& x)
{
    const size_t window = (size_t) (0.01 * movesRate), hop = window / 2;
    double loudest = 1.0e-12;
    for (size_t from = 0; from + window <= x.size(); from += hop)
        loudest = std::max (loudest, listening::rms (x, from, from + window));
    return 20.0 * std::log10 (loudest);
}

std::vector<BandMove> bandMoves()
{
    const BandSetting peak { 2, 650.0f, 12.0f, 1.0f }, lowShelf { 1, 650.0f, 12.0f, 1.0f },
                      highShelf { 3, 650.0f, 12.0f, 1.0f }, lowCut { 0, 650.0f, 0.0f, 1.0f },
                      highCut { 4, 650.0f, 0.0f, 1.0f };
    using M = Motion;
    return {
        { "peak +12 dB, frequency 650 <-> 26 Hz every 0.3 s", peak, movesFreq, 650.0f, 26.0f, M::jumps, 512 },
        { "peak +12 dB, frequency 650 <-> 26 Hz every 0.3 s, 64 frames", peak, movesFreq, 650.0f, 26.0f, M::jumps, 64 },
        { "peak +12 dB, frequency 650 <-> 26 Hz every block", peak, movesFreq, 650.0f, 26.0f, M::everyBlock, 64 },
        { "peak +12 dB, frequency swept 1000 <-> 23 Hz", peak, movesFreq, 1000.0f, 23.0f, M::sweep, 128 },
        { "peak +12 dB, frequency 8000 <-> 40 Hz every 0.3 s", peak, movesFreq, 8000.0f, 40.0f, M::jumps, 256 },
        { "peak at 40 Hz, gain -18 <-> +18 dB every 0.3 s", { 2, 40.0f, 0.0f, 1.0f }, movesGain, -18.0f, 18.0f, M::jumps, 256 },
        { "peak at 40 Hz, gain -18 <-> +18 dB every block", { 2, 40.0f, 0.0f, 1.0f }, movesGain, -18.0f, 18.0f, M::everyBlock, 64 },
        { "peak +12 dB at 40 Hz, Q 0.3 <-> 8 every 0.3 s", { 2, 40.0f, 12.0f, 1.0f }, movesQ, 0.3f, 8.0f, M::jumps, 256 },
        { "peak +12 dB at 110 Hz, Q 0.3 <-> 8 every block", { 2, 110.0f, 12.0f, 1.0f }, movesQ, 0.3f, 8.0f, M::everyBlock, 64 },
        { "low shelf +12 dB, frequency 650 <-> 26 Hz every 0.3 s", lowShelf, movesFreq, 650.0f, 26.0f, M::jumps, 512 },
        { "low shelf +12 dB, frequency swept 1000 <-> 23 Hz", lowShelf, movesFreq, 1000.0f, 23.0f, M::sweep, 128 },
        { "low shelf at 200 Hz, gain -18 <-> +18 dB every 0.3 s", { 1, 200.0f, 0.0f, 1.0f }, movesGain, -18.0f, 18.0f, M::jumps, 256 },
        { "high shelf +12 dB, frequency 26 <-> 650 Hz every 0.3 s", highShelf, movesFreq, 26.0f, 650.0f, M::jumps, 512 },
        { "high shelf at 2 kHz, gain -18 <-> +18 dB every block", { 3, 2000.0f, 0.0f, 1.0f }, movesGain, -18.0f, 18.0f, M::everyBlock, 64 },
        { "low cut, frequency 650 <-> 26 Hz every 0.3 s", lowCut, movesFreq, 650.0f, 26.0f, M::jumps, 512 },
        { "low cut at 100 Hz, Q 0.5 <-> 6 every 0.3 s", { 0, 100.0f, 0.0f, 1.0f }, movesQ, 0.5f, 6.0f, M::jumps, 256 },
        { "high cut, frequency 650 <-> 8000 Hz every block", highCut, movesFreq, 650.0f, 8000.0f, M::everyBlock, 64 },
        { "high cut, frequency swept 12000 <-> 60 Hz", highCut, movesFreq, 12000.0f, 60.0f, M::sweep, 128 },
    };
}
} // namespace

// A band's loudest 10 ms while it moves stays within 3 dB of the loudest
// 10 ms of the band held still at the settings it moves between. A sweep
// passes the settings between its ends: its reference also holds three
// settings between them (a boost over the guitar's fundamentals is louder
// than at either end). The chords are the
// same in every take, so the held takes' loudest windows are where the
// moving take's would be if the move added nothing; 3 dB leaves room for a
// window that straddles a change and holds both settings' ringing at once,
// while a thump lies 8 dB and more above.
TEST (EqBandMovesHeard, NoMoveOfABandIsMuchLouderThanItsSettingsHeldStill)
{
    for (const auto& c : bandMoves())
    {
        std::vector<float> held { c.a, c.b };
        if (c.motion == Motion::sweep)
            for (double share : { 0.25, 0.5, 0.75 })
                held.push_back (between (c, share));
        double heldDb = -240.0;
        juce::String heldFigures;
        for (float value : held)
        {
            const double db = loudestWindowDb (strum (c, false, value));
            heldDb = std::max (heldDb, db);
            heldFigures << value << ": " << juce::String (db, 1) << " dB  ";
        }
        const double movedDb = loudestWindowDb (strum (c, true, 0.0f));
        ASSERT_GT (heldDb, -60.0) << c.name << ": the chords sound";
        EXPECT_LE (movedDb, heldDb + 3.0) << c.name << ": moved " << movedDb << " dB, held " << heldFigures;
        std::cout << "[figures] " << c.name << ": moved " << juce::String (movedDb, 1) << " dB, held "
                  << heldFigures << std::endl;
    }
}
