// Every amplifier and effects control that a host sees, moved while the audio
// runs as the host's automation moves it, is heard where it works: in its
// band, in the level, in the balance of the two sides, or in what follows
// the chord (echoes and tails). Each case plays the same chord on two
// instances with the same history but for the move; a control that cannot
// be heard in its setting is listed as silent, and then the two agree.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
enum class Where
{
    band,      // the band's energy against the reference band's
    level,     // the chord's loudness
    balance,   // left against right
    tail,      // what sounds after the chord was let go (echoes, reverb)
    differs,   // the output changes (a voicing or a modulation)
    silent     // nothing changes
};

struct Move
{
    int id;
    float value;
};

struct SweepCase
{
    std::string name;
    std::vector<Move> setup;   // before the audio: the head (206), the unit, a band (host or editor values)
    int id;
    float from, to;            // set with the setup, then moved while the audio runs
    Where heard;
    double minimum;            // dB; its sign is the direction (band: the band up against the reference)
    double lowHz = 0.0, highHz = 0.0, referenceLowHz = 0.0, referenceHighHz = 0.0;
};

constexpr int headId = 206, reverbOnId = 195;
constexpr int rackOnId = 60, compOnId = 61, eqOnId = 73, delayOnId = 131;
constexpr int eqType = 75, eqFreq = 83, eqGain = 99, eqActivated = 115, eqEnabled = 123;
constexpr int delayActivated = 135, delayEnabled = 141;

/** Whether the host sees a parameter (else the editor sets it). */
bool hostSees (Kgrt3AudioProcessor& processor, int id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == juce::String (id))
            return true;
    return false;
}

/** Band b of the EQ as a peak of +12 dB, Q 1, at 1 kHz, switched on. */
std::vector<Move> eqBand (int b, std::vector<Move> more = {})
{
    std::vector<Move> moves { { eqOnId, 1.0f }, { eqType + b, 2.0f }, { eqFreq + b, 1000.0f }, { eqGain + b, 12.0f },
                              { eqActivated + b, 1.0f }, { eqEnabled + b, 1.0f } };
    moves.insert (moves.end(), more.begin(), more.end());
    return moves;
}

/** Tap t of the echo alone, switched on. */
std::vector<Move> echoTap (int t, std::vector<Move> more = {})
{
    std::vector<Move> moves { { delayOnId, 1.0f } };
    for (int i = 0; i < 6; ++i)
    {
        moves.push_back ({ delayActivated + i, i == t ? 1.0f : 0.0f });
        moves.push_back ({ delayEnabled + i, i == t ? 1.0f : 0.0f });
    }
    moves.insert (moves.end(), more.begin(), more.end());
    return moves;
}

std::vector<Move> head (int index, std::vector<Move> more = {})
{
    std::vector<Move> moves { { headId, (float) index } };
    moves.insert (moves.end(), more.begin(), more.end());
    return moves;
}

constexpr Where band = Where::band, level = Where::level, balance = Where::balance, tail = Where::tail,
                differs = Where::differs, silent = Where::silent;

// Bands: low 60-250 Hz, mid 400-1200 Hz, high 3-8 kHz, presence 5-16 kHz, against the rest of the guitar.
#define BASS 60.0, 250.0, 1000.0, 3000.0
#define MID 400.0, 1200.0, 3000.0, 8000.0
#define TREBLE 3000.0, 8000.0, 100.0, 1000.0
#define PRESENCE 5000.0, 16000.0, 100.0, 1000.0

std::vector<SweepCase> effectsCases()
{
    std::vector<SweepCase> cases = {
        { "rack on (its reverb)", { { reverbOnId, 1.0f } }, rackOnId, 0.0f, 1.0f, tail, 6.0 },
        { "compressor on", { { 65, -40.0f }, { 66, 8.0f } }, compOnId, 0.0f, 1.0f, level, -6.0 },
        { "compressor attack", { { compOnId, 1.0f }, { 65, -40.0f }, { 66, 8.0f } }, 62, 0.1f, 100.0f, level, 1.0 },
        { "compressor release", { { compOnId, 1.0f }, { 65, -40.0f }, { 66, 8.0f } }, 63, 10.0f, 1000.0f, level, -1.0 },
        { "compressor threshold", { { compOnId, 1.0f }, { 66, 8.0f } }, 65, 0.0f, -40.0f, level, -6.0 },
        { "compressor ratio", { { compOnId, 1.0f }, { 65, -40.0f } }, 66, 1.0f, 8.0f, level, -6.0 },
        { "compressor make-up", { { compOnId, 1.0f } }, 70, 0.0f, 12.0f, level, 11.0 },
        { "EQ on", eqBand (0), eqOnId, 0.0f, 1.0f, band, 6.0, 800.0, 1250.0, 3000.0, 8000.0 },
        { "EQ make-up", eqBand (0), 74, 0.0f, 12.0f, level, 11.0 },
        { "echo on", echoTap (0), delayOnId, 0.0f, 1.0f, tail, 6.0 },
        { "echo send", echoTap (0), 133, -30.0f, 0.0f, tail, 6.0 },
        // A unit's controls are silent while the unit is off.
        { "compressor make-up, compressor off", {}, 70, 0.0f, 12.0f, silent, 0.0 },
        { "EQ make-up, EQ off", {}, 74, 0.0f, 12.0f, silent, 0.0 },
        { "echo send, echo off", echoTap (0, { { delayOnId, 0.0f } }), 133, -30.0f, 0.0f, silent, 0.0 },
        // The echo's reverb send: the reverb hears the echoes beside the chord
        // (the echoes themselves kept out of the mix).
        { "echo reverb send", echoTap (0, { { reverbOnId, 1.0f }, { 133, -60.0f } }), 134, -60.0f, 6.0f, tail, 3.0 },
    };
    for (int b = 0; b < 8; ++b)
    {
        const auto n = std::to_string (b + 1);
        cases.push_back ({ "EQ frequency " + n, eqBand (b), eqFreq + b, 1000.0f, 4000.0f, band, 6.0,
                           3000.0, 5000.0, 800.0, 1250.0 });
        cases.push_back ({ "EQ Q " + n, eqBand (b), 91 + b, 0.3f, 6.0f, band, -3.0,
                           300.0, 600.0, 800.0, 1250.0 });
        cases.push_back ({ "EQ gain " + n, eqBand (b), eqGain + b, 12.0f, -12.0f, band, -12.0,
                           800.0, 1250.0, 3000.0, 8000.0 });
    }
    for (int t = 0; t < 6; ++t)
    {
        const auto n = std::to_string (t + 1);
        cases.push_back ({ "echo feedback " + n, echoTap (t), 153 + t, 0.0f, 90.0f, tail, 3.0 });
        cases.push_back ({ "echo pan " + n, echoTap (t), 159 + t, -100.0f, 100.0f, balance, -6.0 });
        cases.push_back ({ "echo level " + n, echoTap (t), 165 + t, -30.0f, 0.0f, tail, 6.0 });
    }
    return cases;
}

std::vector<SweepCase> ampCases()
{
    return {
        { "amp on", head (3), 205, 0.0f, 1.0f, differs, -10.0 },
        // 57: tone, gain, master, the pedal before it.
        { "57 tone", head (0), 207, 1.0f, 12.0f, band, 1.0, TREBLE },
        { "57 gain", head (0), 208, 1.0f, 12.0f, differs, -20.0 },
        { "57 master", head (0), 209, 1.0f, 12.0f, level, 3.0 },
        { "57 pedal", head (0), 210, 0.0f, 1.0f, differs, -20.0 },
        // 65 Twang.
        { "65 volume", head (1), 211, 1.0f, 10.0f, differs, -20.0 },
        { "65 treble", head (1), 212, 1.0f, 10.0f, band, 1.0, TREBLE },
        { "65 mid", head (1), 213, 1.0f, 10.0f, band, 1.0, MID },
        { "65 bass", head (1), 214, 1.0f, 10.0f, band, 1.0, BASS },
        // Bright moves the voicing shelf from 1.8 to 4.6 kHz with twice the lift and opens the low-pass.
        { "65 bright", head (1), 215, 0.0f, 1.0f, band, 3.0, 8000.0, 20000.0, 600.0, 2000.0 },
        { "65 pedal drive", head (1, { { 219, 1.0f } }), 216, 1.0f, 10.0f, differs, -20.0 },
        { "65 pedal level", head (1, { { 219, 1.0f } }), 217, 1.0f, 10.0f, level, 1.0 },
        { "65 master", head (1), 218, 1.0f, 10.0f, level, 3.0 },
        { "65 pedal", head (1), 219, 0.0f, 1.0f, differs, -20.0 },
        // Jazz Chorus 120.
        { "120 bright", head (2), 220, 0.0f, 1.0f, band, 3.0, 3000.0, 16000.0, 120.0, 600.0 },
        { "120 volume", head (2), 221, 0.0f, 10.0f, level, 3.0 },
        { "120 treble", head (2), 222, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "120 mid", head (2), 223, 0.0f, 10.0f, band, 1.0, MID },
        { "120 bass", head (2), 224, 0.0f, 10.0f, band, 1.0, BASS },
        { "120 master", head (2), 225, 0.0f, 10.0f, level, 3.0 },
        { "120 distortion", head (2), 226, 0.0f, 10.0f, differs, -20.0 },
        { "120 speed", head (2, { { 229, 1.0f } }), 227, 0.0f, 10.0f, differs, -30.0 },
        { "120 depth", head (2, { { 229, 1.0f } }), 228, 0.0f, 10.0f, differs, -30.0 },
        { "120 chorus", head (2), 229, 0.0f, 1.0f, differs, -30.0 },
        // Lead 800.
        { "800 presence", head (3), 230, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "800 bass", head (3), 231, 0.0f, 10.0f, band, 1.0, BASS },
        { "800 mid", head (3), 232, 0.0f, 10.0f, band, 1.0, MID },
        { "800 treble", head (3), 233, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "800 master", head (3), 234, 0.0f, 10.0f, level, 3.0 },
        { "800 preamp", head (3), 235, 0.0f, 10.0f, differs, -20.0 },
        { "800 pedal", head (3), 236, 0.0f, 1.0f, differs, -20.0 },
        // Metal Triple: channel 237 (0 is channel 1).
        { "triple channel", head (4, { { 237, 2.0f } }), 237, 2.0f, 0.0f, differs, -10.0 },
        { "triple ch3 presence", head (4, { { 237, 2.0f } }), 238, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "triple ch3 master", head (4, { { 237, 2.0f } }), 239, 0.0f, 10.0f, level, 3.0 },
        { "triple ch3 gain", head (4, { { 237, 2.0f } }), 240, 0.0f, 10.0f, differs, -20.0 },
        { "triple ch2 presence", head (4, { { 237, 1.0f } }), 241, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "triple ch2 master", head (4, { { 237, 1.0f } }), 242, 0.0f, 10.0f, level, 3.0 },
        { "triple ch2 gain", head (4, { { 237, 1.0f } }), 243, 0.0f, 10.0f, differs, -20.0 },
        { "triple ch1 presence", head (4, { { 237, 0.0f } }), 244, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "triple ch1 master", head (4, { { 237, 0.0f } }), 245, 0.0f, 10.0f, level, 3.0 },
        { "triple ch1 gain", head (4, { { 237, 0.0f } }), 246, 0.0f, 10.0f, differs, -20.0 },
        { "triple ch3 bass", head (4, { { 237, 2.0f } }), 247, 0.0f, 10.0f, band, 1.0, BASS },
        // The middle knobs of channels 2 and 3 work mostly on the output of the 100-360 Hz band.
        { "triple ch3 mid", head (4, { { 237, 2.0f } }), 248, 0.0f, 10.0f, band, 2.0, 120.0, 400.0, 900.0, 3000.0 },
        { "triple ch3 treble", head (4, { { 237, 2.0f } }), 249, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "triple ch2 bass", head (4, { { 237, 1.0f } }), 250, 0.0f, 10.0f, band, 1.0, BASS },
        { "triple ch2 mid", head (4, { { 237, 1.0f } }), 251, 0.0f, 10.0f, band, 2.0, 120.0, 400.0, 900.0, 3000.0 },
        { "triple ch2 treble", head (4, { { 237, 1.0f } }), 252, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "triple ch1 bass", head (4, { { 237, 0.0f } }), 253, 0.0f, 10.0f, band, 1.0, BASS },
        // Clean channel 1: the middle knob lifts the 600 Hz cut ahead of the bands.
        { "triple ch1 mid", head (4, { { 237, 0.0f } }), 254, 0.0f, 10.0f, band, 1.5, 900.0, 1400.0, 120.0, 400.0 },
        { "triple ch1 treble", head (4, { { 237, 0.0f } }), 255, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "triple ch3 mode", head (4, { { 237, 2.0f } }), 256, 0.0f, 2.0f, differs, -20.0 },
        { "triple ch2 mode", head (4, { { 237, 1.0f } }), 257, 0.0f, 2.0f, differs, -20.0 },
        { "triple ch1 mode", head (4, { { 237, 0.0f } }), 258, 0.0f, 1.0f, differs, -20.0 },
        // Double Rectifier.
        { "double channel", head (5, { { 259, 2.0f } }), 259, 2.0f, 1.0f, differs, -10.0 },
        { "double ch3 presence", head (5, { { 259, 2.0f } }), 260, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "double ch3 master", head (5, { { 259, 2.0f } }), 261, 0.0f, 10.0f, level, 3.0 },
        { "double ch3 gain", head (5, { { 259, 2.0f } }), 262, 0.0f, 10.0f, differs, -20.0 },
        { "double ch2 presence", head (5, { { 259, 1.0f } }), 263, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "double ch2 master", head (5, { { 259, 1.0f } }), 264, 0.0f, 10.0f, level, 3.0 },
        { "double ch2 gain", head (5, { { 259, 1.0f } }), 265, 0.0f, 10.0f, differs, -20.0 },
        { "double ch1 presence", head (5, { { 259, 0.0f } }), 266, 0.0f, 10.0f, band, 1.0, PRESENCE },
        { "double ch1 master", head (5, { { 259, 0.0f } }), 267, 0.0f, 5.0f, level, 3.0 },
        { "double ch1 gain", head (5, { { 259, 0.0f } }), 268, 0.0f, 10.0f, differs, -20.0 },
        { "double ch3 bass", head (5, { { 259, 2.0f } }), 269, 0.0f, 10.0f, band, 1.0, BASS },
        { "double ch3 mid", head (5, { { 259, 2.0f } }), 270, 0.0f, 10.0f, band, 1.0, MID },
        { "double ch3 treble", head (5, { { 259, 2.0f } }), 271, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "double ch2 bass", head (5, { { 259, 1.0f } }), 272, 0.0f, 10.0f, band, 1.0, BASS },
        { "double ch2 mid", head (5, { { 259, 1.0f } }), 273, 0.0f, 10.0f, band, 1.0, MID },
        { "double ch2 treble", head (5, { { 259, 1.0f } }), 274, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "double ch1 bass", head (5, { { 259, 0.0f } }), 275, 0.0f, 10.0f, band, 1.0, BASS },
        { "double ch1 mid", head (5, { { 259, 0.0f } }), 276, 0.0f, 10.0f, band, 1.0, MID },
        { "double ch1 treble", head (5, { { 259, 0.0f } }), 277, 0.0f, 10.0f, band, 1.0, TREBLE },
        { "double ch3 mode", head (5, { { 259, 2.0f } }), 278, 0.0f, 2.0f, differs, -20.0 },
        { "double ch2 mode", head (5, { { 259, 1.0f } }), 279, 0.0f, 2.0f, differs, -20.0 },
        { "double ch1 mode", head (5, { { 259, 0.0f } }), 280, 0.0f, 1.0f, differs, -20.0 },
        // The cabinet's mixer, behind the Lead 800. Mic 2, room and DI are
        // muted in a new instance (mutes 432 to 434, set on the editor): a
        // muted channel's controls are silent.
        { "cabinet mic 1 pan", head (3), 284, -100.0f, 100.0f, balance, -6.0 },
        { "cabinet mic 2 pan", head (3, { { 432, 0.0f }, { 289, 0.0f } }), 285, -100.0f, 100.0f, balance, -6.0 },
        { "cabinet room pan", head (3, { { 433, 0.0f }, { 289, 0.0f } }), 286, -100.0f, 100.0f, balance, -6.0 },
        { "cabinet DI delay", head (3, { { 434, 0.0f }, { 292, 2.0f } }), 287, 0.0f, 5.0f, differs, -20.0 },
        { "cabinet pan", head (3), 288, -100.0f, 100.0f, balance, -6.0 },
        { "cabinet mic 1 gain", head (3), 289, 0.5f, 2.0f, level, 6.0 },
        { "cabinet mic 2 gain", head (3, { { 432, 0.0f } }), 290, 0.0f, 2.0f, level, 3.0 },
        { "cabinet room gain", head (3, { { 433, 0.0f } }), 291, 0.0f, 2.0f, level, 1.0 },
        { "cabinet DI gain", head (3, { { 434, 0.0f } }), 292, 0.0f, 2.0f, differs, -20.0 },
        { "cabinet master", head (3), 293, 0.5f, 2.0f, level, 11.0 },
        { "cabinet mic 1 inverted", head (3), 294, 0.0f, 1.0f, differs, 0.0 },
        { "cabinet mic 2 inverted", head (3, { { 432, 0.0f } }), 295, 0.0f, 1.0f, differs, -10.0 },
        { "cabinet room inverted", head (3, { { 433, 0.0f } }), 296, 0.0f, 1.0f, differs, -10.0 },
        { "cabinet DI inverted", head (3, { { 434, 0.0f } }), 297, 0.0f, 1.0f, differs, -10.0 },
        { "cabinet mic 2 gain, muted", head (3), 290, 0.0f, 2.0f, silent, 0.0 },
        { "cabinet room gain, muted", head (3), 291, 0.0f, 2.0f, silent, 0.0 },
        { "cabinet DI gain, muted", head (3), 292, 0.0f, 2.0f, silent, 0.0 },
        { "cabinet DI delay, muted", head (3), 287, 0.0f, 5.0f, silent, 0.0 },
    };
}

/** What a case plays: the two sides, and where the chord and its tail lie. */
struct Take
{
    std::vector<float> left, right;
    size_t chordFrom = 0, chordTo = 0, tailFrom = 0;
};

constexpr double hostRate = 44100.0;

Take play (const SweepCase& c, bool effects, bool move)
{
    ListeningRig rig (hostRate, true);
    // Only what the case needs runs: the rack's reverb is off unless set up.
    rig.fromEditor (reverbOnId, 0.0f);
    if (! effects)
        rig.fromEditor (rackOnId, 0.0f);
    for (const auto& m : c.setup)
        hostSees (rig.processor(), m.id) ? rig.fromHost (m.id, m.value) : rig.fromEditor (m.id, m.value);
    rig.fromHost (c.id, c.from);

    Take take;
    juce::AudioBuffer<float> buffer (2, rig.block);
    auto render = [&] (double seconds)
    {
        for (int done = 0; done < (int) (seconds * hostRate); done += rig.block)
        {
            buffer.clear();
            {
                const juce::ScopedLock callback (rig.processor().getCallbackLock());
                rig.processor().processBlock (buffer, rig.pending);
            }
            rig.pending.clear();
            take.left.insert (take.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + rig.block);
            take.right.insert (take.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + rig.block);
        }
    };
    render (0.3);   // switches and fades settle
    if (move)
        rig.fromHost (c.id, c.to);
    render (0.05);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    take.chordFrom = take.left.size() + (size_t) (0.05 * hostRate);
    render (0.6);
    take.chordTo = take.left.size();
    rig.noteOff ({ 40, 47, 52, 55, 59, 64 });
    take.tailFrom = take.left.size() + (size_t) (0.1 * hostRate);
    render (1.4);
    return take;
}

std::vector<float> mono (const Take& t, size_t from, size_t to)
{
    std::vector<float> out;
    for (size_t i = from; i < std::min (to, t.left.size()); ++i)
        out.push_back (0.5f * (t.left[i] + t.right[i]));
    return out;
}

double db (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }

double rmsOf (const std::vector<float>& x, size_t from, size_t to)
{
    return listening::rms (x, from, to);
}

/** The measure of a case on one take; the change is the moved take's minus the reference's. */
double measure (const SweepCase& c, const Take& t)
{
    switch (c.heard)
    {
        case Where::band:
        {
            const auto power = listening::powerSpectrum (mono (t, t.chordFrom, t.chordTo));
            return listening::bandDb (power, hostRate, c.lowHz, c.highHz)
                 - listening::bandDb (power, hostRate, c.referenceLowHz, c.referenceHighHz);
        }
        case Where::level: return db (listening::rms (mono (t, t.chordFrom, t.chordTo)));
        case Where::balance:
        {
            // Where the case's sound is: the echoes after the chord, else the chord.
            const bool echo = c.id >= 159 && c.id < 165;
            const size_t from = echo ? t.tailFrom : t.chordFrom, to = echo ? t.left.size() : t.chordTo;
            return db (rmsOf (t.left, from, to)) - db (rmsOf (t.right, from, to));
        }
        case Where::tail: return db (listening::rms (mono (t, t.tailFrom, t.left.size())));
        case Where::differs:
        case Where::silent: return 0.0;
    }
    return 0.0;
}

/** The moved take's difference from the reference, in dB of the reference's energy. */
double differenceDb (const Take& moved, const Take& reference)
{
    double diff = 0.0, energy = 1.0e-30;
    for (size_t i = reference.chordFrom; i < std::min (moved.left.size(), reference.left.size()); ++i)
    {
        const double dl = moved.left[i] - reference.left[i], dr = moved.right[i] - reference.right[i];
        diff += dl * dl + dr * dr;
        energy += (double) reference.left[i] * reference.left[i] + (double) reference.right[i] * reference.right[i];
    }
    return 10.0 * std::log10 (diff / energy + 1.0e-30);
}

void sweep (const std::vector<SweepCase>& cases, bool effects)
{
    for (const auto& c : cases)
    {
        const auto reference = play (c, effects, false);
        const auto moved = play (c, effects, true);
        EXPECT_GT (listening::rms (mono (reference, reference.chordFrom, reference.chordTo)), 1.0e-4) << c.name << ": the chord sounds";
        const double change = differenceDb (moved, reference);
        switch (c.heard)
        {
            case Where::differs:
                EXPECT_GE (change, c.minimum) << c.name;
                break;
            case Where::silent:
                EXPECT_LT (change, -120.0) << c.name;
                break;
            default:
            {
                const double delta = measure (c, moved) - measure (c, reference);
                if (c.minimum >= 0.0)
                    EXPECT_GE (delta, c.minimum) << c.name << " from " << c.from << " to " << c.to;
                else
                    EXPECT_LE (delta, c.minimum) << c.name << " from " << c.from << " to " << c.to;
            }
        }
    }
}
} // namespace

TEST (ControlSweep, EveryEffectsControlIsHeardWhereItWorks)
{
    sweep (effectsCases(), true);
}

TEST (ControlSweep, EveryAmplifierControlIsHeardWhereItWorks)
{
    sweep (ampCases(), false);
}
