// The riff MIDI export of KVRiffer (message thread).
#include "generators/KVMidiFileWriter.h"
#include "generators/KVRiffer.h"
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"

#include <cmath>

namespace
{
// Takes the low byte, then caps it at 127: 200 gives 127, while 300 wraps to 44 first.
juce::uint8 vel7 (int v) { return (juce::uint8) juce::jmin (v & 0xFF, 127); }

void writeNote (juce::MidiMessageSequence& track, int channel, int note, int velocity, double on, double off,
              int offVelocity)
{
    track.addEvent (juce::MidiMessage::noteOn (channel, note & 0x7F, vel7 (velocity)), on);
    track.addEvent (juce::MidiMessage::noteOff (channel, note & 0x7F, vel7 (offVelocity)), off);
}

void addWheel (juce::MidiMessageSequence& track, int wheel, double time)
{
    // The 14-bit wheel value goes out low seven bits first; the centre, 8192, becomes 0 and 64.
    track.addEvent (juce::MidiMessage (0xE0, wheel & 0x7F, (wheel >> 7) & 0x7F), time);
}

// Must give the same counts as KVRiffer::setTimeSignature, or the exported bars would differ from
// the riff's grid.
int stepsPerMeasureOf (int ts)
{
    static const int table[6] = { 8, 12, 16, 12, 12, 9 };
    if (ts >= 0 && ts <= 5)
        return table[ts];
    return ts == 10 ? 24 : 4 * ts - 4;
}

/** The bend curve at x (0..1 of the note), eased in the log domain. */
double curveAt (const std::vector<KVBendPoint>& p, double x)
{
    if (p.empty())
        return 0.0;
    if (x < p.front().position)
        return p.front().value;
    if (x >= p.back().position)
        return p.back().value;
    // x lies between the first and last points here, and a matching pair has two different
    // positions, so the division below cannot be by zero.
    for (size_t k = 1; k < p.size(); ++k)
        if (p[k - 1].position <= x && x < p[k].position)
        {
            const double t = (x - p[k - 1].position) / (p[k].position - p[k - 1].position);
            const double v0 = p[k - 1].value, v1 = p[k].value;
            if (v0 <= -1.0 || v1 <= -1.0)
                return v0 + t * (v1 - v0);   // no logarithm for bends a semitone or more down
            // Adding 1 keeps the logarithm defined at 0. Halfway from 0 to 3 this gives exp(ln 4 /
            // 2) - 1 = 1, where a straight line would give 1.5.
            return std::exp (std::log (v0 + 1.0) + t * (std::log (v1 + 1.0) - std::log (v0 + 1.0))) - 1.0;
        }
    return p.back().value;
}
} // namespace

// Writes one string note, preceded by a string key switch when all goes to channel 1. The caller
// passes a keySwitchTime one tick before noteTime, and both get the same delay, so the switch
// comes first.
void KVRiffer::exportNoteMidi (juce::MidiMessageSequence& track, const KVRiffNote& n, int lane, double keySwitchTime,
                               double noteTime, double delay, double offOffset, bool strumStarts)
{
    const bool harmonic = getArticulationAcronym (n.articulation).contains ("NH");
    const bool oneChannel = ! channelExportMode;
    // The last string gets the base note and lower lanes count down from it: with six strings,
    // lane 0 gets base - 5. Harmonics get no string switch.
    if (oneChannel && exportStringKeySwitches && ! harmonic)
        writeNote (track, 1, (stringKeySwitchBase + lane + 1 - stringCount) & 0x7F, 30, keySwitchTime + delay,
                 keySwitchTime + delay + 60.0, 30);

    const int pitch = harmonic ? getHarmonicNote (lane, n.fret, n.velocity) : openNote (lane) + n.fret;
    const int channel = oneChannel ? 1 : juce::jlimit (1, 16, (channelTable != nullptr ? channelTable[lane] : lane) + 1);
    // With one channel per string, a plain note outside a strum starts right on the step;
    // strummed, legato and single-channel notes are spread by the delay.
    const double on = (oneChannel || strumStarts || n.legato == 1 || n.legato == 2) ? noteTime + delay : noteTime;

    // The first step after the note, held to the riff's length.
    const int e = juce::jmin (n.end + 1, totalSteps);
    double off;
    // For a note at 4..7 with 120 ticks per step, 50 percent ends it at (4 + 2) * 120 = 720 and
    // full length at 958, two ticks before the next step. Legato 1 or 2 ends at 970.
    if (n.durationPercentage <= 99 && n.legato == 0)
        off = (n.begin + (double) ((e - n.begin) * n.durationPercentage) / 100.0) * ticksPerStep;
    else if (n.legato == 1 || n.legato == 2)
        off = (double) e * ticksPerStep + 10.0;   // overlaps the next note
    else
        off = (double) e * ticksPerStep - 2.0;
    writeNote (track, channel, pitch, playedVelocity (n.velocity), on, offOffset + off, n.offVelocity);
}

// Walks the riff step by step and writes what begins there: effects, bends and vibrato, strum
// controls, the articulation switch, then plain and legato notes. addEvent sorts by time, so
// events may be added out of order. An empty sequence means there was nothing to export.
juce::MidiMessageSequence KVRiffer::renderMidi()
{
    juce::MidiMessageSequence track;
    if (editedRiff == nullptr)
        return track;
    const KVRiff& riff = *editedRiff;
    const int U = stepsPerMeasureOf (juce::jlimit (0, numTimeSignatures - 1, riff.timeSignature));
    // Note starts use this value, but exportNoteMidi ends notes with the ticksPerStep and
    // totalSteps members. They agree only if setTimeSignature last ran with this riff's signature
    // and quantize.
    const int tps = (isTripletSignature (riff.timeSignature) ? 20 : 30) << juce::jlimit (0, numQuantizes - 1, riff.quantize);
    const int T = U * juce::jlimit (0, 1024, riff.measures);
    if (T < 1)
        return track;

    auto drawOffset = [this] { return KVUtility::drawSpread (swing) / 2; };
    // A shifts the note ends written in a step and B the note starts. c cycles the strum notes 93
    // to 96, and P remembers the last articulation switch.
    double A = drawOffset(), B = 0.0;
    int c = 0, P = 0;
    // Step 0 starts at tick 1, so that tk, one tick earlier, is not negative.
    auto tn = [&] (int s) { return s == 0 ? 1.0 : (s == 1 ? tps + B - 1.0 : (double) s * tps + B); };
    auto tk = [&] (int s) { return tn (s) - 1.0; };
    const auto& strums = riff.lanes[KVRiff::strumList];
    const int strings = juce::jlimit (0, maxStrings, stringCount);

    for (int s = 0; s < T; ++s)
    {
        // M may have begun on an earlier step; strumStarts tells whether a strum begins on this
        // one.
        const KVRiffNote* M = covering (strums, s);
        const bool strumStarts = std::any_of (strums.begin(), strums.end(), [s] (const KVRiffNote& n) { return n.begin == s; });
        bool produced = false;

        for (auto& n : riff.lanes[KVRiff::fxList])
            if (n.begin == s)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, getFxNote (n.articulation) & 0x7F, vel7 (playedVelocity (n.velocity))), tk (s));
                track.addEvent (juce::MidiMessage::noteOff (1, getFxNote (n.articulation) & 0x7F, vel7 (n.velocity)),
                                juce::jmin (n.end + 1, T) * (double) tps - 1.0 + A);
                produced = true;
            }

        // Legato notes are kept apart because their key switch has to fall after the plain notes
        // of the same step.
        std::vector<std::pair<int, const KVRiffNote*>> plain, legato;
        const bool upStroke = strumStarts && M != nullptr && ! M->downStroke;
        for (int i = 0; i < strings; ++i)
        {
            // An up stroke visits the strings from last to first. The visiting order sets each
            // note's delay later on.
            const int lane = upStroke ? strings - 1 - i : i;
            for (auto& n : riff.lanes[(size_t) lane])
            {
                if (n.begin != s)
                    continue;
                produced = true;
                const int length = n.end - n.begin + 1;
                if (n.legato == 3)
                {
                    // expressionPosition is a percentage of the note's length: 50 on a note at
                    // 4..7 lands at step 6.
                    const double at = ((n.end + 1 - s) * n.expressionPosition * (double) 0.01f + s) * tps + B;
                    writeNote (track, 1, 27, n.velocity, at, at + 60.0, n.velocity);
                }
                if (n.bendType != 0)
                {
                    int last = -1;
                    double lastTime = -1.0e9;
                    for (int k = 0; k < 1200; ++k)
                    {
                        const double x = k / 1200.0;
                        const double time = std::floor (x * length * tps + tn (s));
                        const int wheel = juce::jlimit (0, 16383, 8192 + (int) (curveAt (n.bendPoints, x) * 2047.0));
                        // The first point is always sent; later ones only if the wheel value
                        // changed and at least 10 ticks have passed, which thins out the 1200
                        // samples.
                        if (k == 0 || (wheel != last && time >= lastTime + 10.0))
                        {
                            addWheel (track, wheel, time);
                            last = wheel;
                            lastTime = time;
                        }
                    }
                    // Brings the wheel back to centre one tick before the note's last step runs
                    // out.
                    const double back = (double) length * tps + tn (s) - 1.0;
                    if (last != 8192 && back != lastTime)
                        addWheel (track, 8192, back);
                }
                else
                {
                    // An unbent note centres the wheel too, so no earlier bend carries over into
                    // it.
                    addWheel (track, 8192, tn (s));
                }
                if (n.vibratoPercentage > 0)
                {
                    const int depth = (int) ((float) n.vibratoPercentage * 0.01f * 127.0f) & 0x7F;
                    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, depth), tn (s));
                    track.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), (double) length * tps + tn (s) - 1.0);
                }
                (n.legato == 1 || n.legato == 2 ? legato : plain).push_back ({ lane, &n });
            }
        }

        double D = 2.0;
        int candidate = -1;
        if (strumStarts && M != nullptr)
        {
            track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), tk (s));
            // True only if another strum covers the step just before, this one is not palm muted
            // and plain notes begin here. The loop below also requires each string sounding on
            // both sides to keep its fret.
            bool keepRinging = M->begin != 0 && ! plain.empty() && ! getArticulationAcronym (M->articulation).contains ("PM")
                               && covering (strums, M->begin - 1) != nullptr;
            if (keepRinging)
                for (int lane = 0; lane < strings; ++lane)
                {
                    const auto* a = covering (riff.lanes[(size_t) lane], M->begin - 1);
                    const auto* b = covering (riff.lanes[(size_t) lane], M->begin);
                    if (a != nullptr && b != nullptr && a->fret != b->fret)
                        keepRinging = false;
                }
            if (! keepRinging)
                writeNote (track, 1, 91, 1, tk (s), tk (s) + 60.0, 1);
            // The pedal goes up only if no strum follows directly, so adjacent strums stay joined.
            if (covering (strums, M->end + 1) == nullptr)
                track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 1), juce::jmin (M->end + 1, T) * (double) tps - 1.0 + A);
            writeNote (track, 1, 93 + c, M->velocity, tn (s), tn (s) + 60.0, M->velocity);
            c = (c + 1) % 4;
            const int n = (int) (plain.size() + legato.size());
            const double tempo = riff.tempo > 0 ? riff.tempo : 120.0;
            // Converts strumTime from milliseconds to ticks per note at 480 ticks a quarter: 60
            // over 6 notes at tempo 120 is 10 ms, or 9.6 ticks. Two ticks is the minimum.
            D = n == 0 ? 2.0 : juce::jmax (2.0, M->strumTime / (double) n / 1000.0 / (60.0 / tempo / 480.0));
            candidate = getArticulationKeyswitch (M->articulation, true, true);
        }
        else if (! plain.empty())
            candidate = getArticulationKeyswitch (plain.front().second->articulation, true, true);
        else if (! legato.empty())
            candidate = getArticulationKeyswitch (legato.front().second->articulation, true, true);

        // A switch is written only on a change, two ticks before the step's notes, or at 0 on step
        // 0. Outside a strum, after legato switch 29 it comes 20 ticks into the step instead, and
        // after 28 none is written.
        if (candidate != -1 && candidate != P)
        {
            if ((P == 28 || P == 29) && ! strumStarts)
            {
                if (P == 29)
                    writeNote (track, 1, candidate, 30, tn (s) + 20.0, tn (s) + 80.0, 30);
            }
            else if (s == 0)
                writeNote (track, 1, candidate, 30, 0.0, 60.0, 30);
            else
                writeNote (track, 1, candidate, 30, tk (s) - 1.0, tk (s) + 59.0, 30);
            P = candidate;
        }

        // The counter runs on through the legato notes: with 3 plain notes and D = 2 they wait 0,
        // 2 and 4 ticks, and the first legato note waits 6.
        int i = 0;
        for (auto& [lane, n] : plain)
            exportNoteMidi (track, *n, lane, tk (s), tn (s), (i++) * D, A, strumStarts);
        if (! legato.empty())
        {
            const int p = (int) plain.size();
            // The first legato note picks the switch for the whole group. It is sent one tick
            // before that note, after the last plain one.
            const int ks = legato.front().second->legato == 2 ? 29 : 28;
            writeNote (track, 1, ks, 30, tk (s) + p * D, tk (s) + 60.0 + p * D, 30);
            P = ks;
            for (auto& [lane, n] : legato)
                exportNoteMidi (track, *n, lane, tk (s), tn (s), (i++) * D, A, strumStarts);
        }

        if (produced && exportHumanise)
        {
            // The next notes start with the shift that the ends of this step's notes got, so the
            // gap between them stays the same while the timing drifts.
            B = A;
            A = drawOffset();
        }
    }

    // Leaves the pedal up at the end of the riff, whatever the last strum did.
    if (track.getNumEvents() > 0)
        track.addEvent (juce::MidiMessage::controllerEvent (1, 64, 1), tk (T));
    return track;
}

juce::String KVRiffer::generateFile()
{
    const auto track = renderMidi();
    // An empty string tells the caller that no file was written.
    if (track.getNumEvents() == 0 || editedRiff == nullptr)
        return {};
    // 480 has to match the resolution used in renderMidi's strum spacing.
    return KVMidiFileWriter::write (track, 480, "Temp Mid Riff", editedRiff->name).getFullPathName();
}
