/*
 * Plays a strum pattern as a loop and exports the edited pattern as MIDI. An edit travels from
 * notifyPatternChanged through the ring to adoptPattern, which makes the copy the playing one;
 * onHit then sends the notes that end or begin on the current step. Timing takes a second path:
 * configure keeps the numbers for the pages and generateFile and hands the clock its own grid,
 * which onHit and startPlaying read through playedGrid. The export therefore follows the edited
 * pattern and the last grid set, not the audio thread's copies.
 */
#include "generators/KVSequencer.h"
#include "engine/KVInstrument.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVMidiFileWriter.h"
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"
#include "plugin/KVPluginController.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The starting grid repeats the defaults of the public fields (indices 2 and 2, 16 steps, 240
// ticks), so clock and pages agree before the first configure.
KVSequencer::KVSequencer (KVInstrument* inst, KVPluginController* pluginController)
    : KVGridClock (inst, 960, Grid { 2, 2, 16, 16, 240 }), instrument (inst), controller (pluginController)
{
}

int KVSequencer::stepsPerCycleFor (int ts)
{
    static const int table[6] = { 8, 12, 16, 12, 12, 9 };
    return ts >= 0 && ts < 6 ? table[ts] : 16;
}

int KVSequencer::ticksPerStepFor (int ts, int q)
{
    // The clamp keeps the shift below within the known quantize indices. With q = 2 a step is 60
    // << 2 = 240 ticks, four to a quarter of 960; on a triplet grid it is 40 << 2 = 160, six to a
    // quarter.
    q = juce::jlimit (0, numQuantizes - 1, q);
    return (isTripletSignature (ts) ? 40 : 60) << q;
}

double KVSequencer::tempoFactor (int mode)
{
    return mode == 1 ? 2.0 : (mode == 2 ? 0.5 : 1.0);
}

void KVSequencer::turnOn (double newStep, double newMultiplier, double* quartersPerFrame, double startQuarter,
                          bool hitAtStart, bool shouldAutoDelete, bool shouldFollowHost)
{
    KVClock::turnOn (newStep, newMultiplier, quartersPerFrame, startQuarter, hitAtStart, shouldAutoDelete,
                     shouldFollowHost);
    // The first step falls ten frames after the start, so chord keys played
    // with the start key are in before it; the later steps keep the grid.
    delayFirstHit (10.0);
}

void KVSequencer::turnOff()
{
    // Notes whose end step is still ahead get no note-off from onHit once the clock is off, so all
    // of them are released here.
    KVEngineRoad::sendCtrlType (instrument, KVCtrlMsg::ReleaseAll);
    on = false;
    if (controller != nullptr)
        controller->raiseGuiFlag (5);
}

void KVSequencer::configure (int ts, int q)
{
    // Worked out here, on the thread that sets it: the clock is handed numbers.
    Grid grid;
    grid.timeSignature = ts;
    grid.quantize = q;
    // One bar is the whole loop, so both counts are the same.
    grid.stepsPerBar = grid.totalSteps = stepsPerCycleFor (ts);
    grid.ticksPerStep = ticksPerStepFor (ts, q);
    timeSignature = ts;
    quantize = q;
    stepsPerCycle = grid.stepsPerBar;
    ticksPerStep = grid.ticksPerStep;
    changeTiming (&grid, nullptr);
}

void KVSequencer::setStepAndRewind (double newStep)
{
    changeTiming (nullptr, &newStep);
}

double KVSequencer::stepFor (bool sync, int tempoMode, double hostTempo) const
{
    // With sync on, or without a usable tempo, the ratio stays 1. A host at 120 and a pattern at
    // 60 give 2.0, which tempo mode 1 divides back to 1.0.
    double m = 1.0;
    if (! sync && pattern != nullptr && pattern->bpm > 0 && hostTempo > 0.0)
        m = hostTempo / pattern->bpm;
    return m / tempoFactor (tempoMode);
}

void KVSequencer::reconfigure (bool sync, int globalTimeSignature, int globalQuantize, int tempoMode, double hostTempo,
                               bool updateStep)
{
    // Signature and quantize are taken from the same source, never one from each.
    const bool own = ! sync && pattern != nullptr;
    configure (own ? pattern->timeSignature : globalTimeSignature, own ? pattern->quantize : globalQuantize);
    if (updateStep)
        setStepAndRewind (stepFor (sync, tempoMode, hostTempo));
}

void KVSequencer::startPlaying (double newStep, double* quartersPerFrame, double hostQuarter)
{
    // A grid handed over since the last block counts from this start on.
    takeGridChanges();
    // The multiplier is the step length in quarters, 240 / 960 = 0.25 for example. It is read from
    // the played grid, so the grid change has to be taken first.
    KVEngineRoad::startClock (instrument, this, newStep, playedGrid().ticksPerStep / 960.0, quartersPerFrame, hostQuarter, true,
                              false, true);
}

void KVSequencer::notifyPatternChanged()
{
    // The pointer is read once, because the audio thread may choose another pattern meanwhile;
    // source and copy then belong together.
    if (KVSEQPattern* edited = pattern)
        ring.publish ({ edited, *edited });
}

void KVSequencer::adoptPattern()
{
    // A copy of the pattern chosen before the latest choice is dropped: the
    // choice brought its own slot's copy. What plays shares the copy (no
    // allocation); the ring's retired list frees it off the audio thread.
    if (ring.adoptNewest (adoptedCopy) && adoptedCopy->source == pattern)
        playing = std::shared_ptr<KVSEQPattern> (adoptedCopy, &adoptedCopy->pattern);
}

void KVSequencer::sendNote (int status, const KVSEQNote& note)
{
    KVEngineRoad::sendMidi (instrument, status, note.note & 0xFF, note.velocity & 0xFF);
}

bool KVSequencer::onHit()
{
    const auto current = playing;   // a copy: the pointer stays valid for this hit
    if (current == nullptr)
        return false;

    const auto& grid = playedGrid();
    const int s = (int) hitIndex;
    const int n = grid.stepsPerBar > 0 ? grid.stepsPerBar : 1;
    // Note-offs go out before note-ons, so a row that ends and restarts on the same step is not
    // cut off by its own old note. With n = 16, a note with end 3 is released at s = 4, and one
    // with end 15 at s = 16. A note reaching past the cycle is released where the loop wraps.
    for (const auto& note : current->notes)
        if ((s - 1) % n == note.end || (note.end >= n && note.begin < n && s % n == 0))
            sendNote (0x80, note);
    for (const auto& note : current->notes)
        if (s % n == note.begin)
            sendNote (0x90, note);

    if (controller != nullptr)
        controller->raiseGuiFlag (5);

    // The swing is drawn in ticks and turned into a fraction of a step: 24 ticks of 240 give 0.1.
    // It goes into hitOffset while hitIndex advances by exactly one, so the draws do not add up
    // over the loop.
    const int32_t d = KVUtility::drawSpread (swing);
    hitOffset = grid.ticksPerStep > 0 ? (double) d / grid.ticksPerStep : 0.0;
    hitIndex += 1.0;
    return false;
}

juce::String KVSequencer::generateFile()
{
    juce::MidiMessageSequence track;
    for (int k : keySwitchNotes.toVector())
    {
        track.addEvent (juce::MidiMessage::noteOn (1, k & 0x7F, (juce::uint8) 80), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, k & 0x7F, (juce::uint8) 80), 60.0);
    }

    if (pattern != nullptr)
    {
        const uint64_t x = KVUtility::xorshift();
        if (stepsPerCycle > 0)
        {
            auto spread = [this] (uint64_t value) {
                return swing > 0 ? (int32_t) (value % (uint64_t) (2 * swing + 1)) - swing : 0;
            };
            // f shifts the note-offs of the current step and t its note-ons. After a step with
            // notes, t takes over the old f, so a note ending just before the next sounding step
            // stops one tick ahead of it: with 240 ticks, end 3 and f = 10 the off is at 969 and
            // the next on at 970.
            int f = spread (x), t = 0;
            for (int o = 0; o < stepsPerCycle; ++o)
            {
                bool any = false;
                for (const auto& note : pattern->notes)
                {
                    if (note.begin != o)
                        continue;
                    any = true;
                    const int vel = juce::jmin (note.velocity & 0xFF, 127);
                    // Step 0 starts at tick 1, after the key-switch note-ons at tick 0.
                    const double on = o == 0 ? 1.0 : (double) (o * ticksPerStep + t);
                    // A note running past the cycle is ended at the cycle's length.
                    const double off = (double) (juce::jmin (note.end + 1, stepsPerCycle) * ticksPerStep + f - 1);
                    track.addEvent (juce::MidiMessage::noteOn (1, note.note & 0x7F, (juce::uint8) vel), on);
                    track.addEvent (juce::MidiMessage::noteOff (1, note.note & 0x7F, (juce::uint8) vel), off);
                }
                if (any)
                {
                    t = f;
                    f = spread (KVUtility::xorshift());
                }
            }
        }
    }

    // An empty path tells the caller that there was nothing to write; key-switch notes alone are
    // enough for a file.
    if (track.getNumEvents() == 0)
        return {};
    const auto name = pattern != nullptr ? pattern->name : juce::String();
    return KVMidiFileWriter::write (track, 960, "Temp Mid Strum", name).getFullPathName();
}
