#pragma once

#include "generators/KVGridClock.h"
#include "generators/KVSEQPattern.h"
#include "generators/KVSnapshotRing.h"
#include "shared/KVRelaxedValue.h"

#include <array>
#include <atomic>
#include <list>
#include <vector>
#include <memory>

class KVInstrument;
class KVPluginController;

/** The chord keys an exported pattern starts with. The parameter dispatch
    writes them on the audio thread (a chord change), the export reads them on
    the message thread: fixed storage with atomic entries, so neither side
    allocates and a reader never meets freed memory (at worst a mix of the old
    and the new list). */
class KVKeySwitchNotes
{
public:
    static constexpr int capacity = 16;

    KVKeySwitchNotes() = default;
    KVKeySwitchNotes& operator= (std::initializer_list<int32_t> notes)
    {
        assign (notes.begin(), notes.end());
        return *this;
    }

    /** Replaces the list; entries beyond the capacity are dropped. */
    template <typename Iterator>
    void assign (Iterator first, Iterator last)
    {
        int n = 0;
        for (; first != last && n < capacity; ++first, ++n)
            notes[(size_t) n].store ((int32_t) *first, std::memory_order_relaxed);
        count.store (n, std::memory_order_release);
    }
    void assignSingle (int32_t note)
    {
        notes[0].store (note, std::memory_order_relaxed);
        count.store (1, std::memory_order_release);
    }

    /** A copy of the list (message thread). */
    std::vector<int32_t> toVector() const
    {
        std::vector<int32_t> copy;
        const int n = count.load (std::memory_order_acquire);
        for (int i = 0; i < n; ++i)
            copy.push_back (notes[(size_t) i].load (std::memory_order_relaxed));
        return copy;
    }

private:
    std::array<std::atomic<int32_t>, capacity> notes {};
    std::atomic<int> count { 0 };
};

/** Plays a strum pattern in a loop, step by step in time with the host,
    sending its strum-row notes to the control module; writes the edited
    pattern as a MIDI file.

    onHit, turnOff and adoptPattern run on the audio thread; edits,
    notifyPatternChanged and generateFile on the message thread; configure
    and setStepAndRewind on any thread (the strum page, or the parameter
    dispatch): the clock is handed the new timing (see KVGridClock). */
class KVSequencer final : public KVGridClock, public KVFileExporter
{
public:
    static constexpr int ringSlots = 20;

    KVSequencer (KVInstrument* inst, KVPluginController* pluginController);

    /** Steps in one loop for a time-signature index. */
    static int stepsPerCycleFor (int timeSignature);
    /** Step length in ticks of 960 per quarter. */
    static int ticksPerStepFor (int timeSignature, int quantize);
    /** Parameter 407's tempo factor (1.0, 2.0, 0.5). */
    static double tempoFactor (int tempoMode);

    void turnOn (double step, double multiplier, double* quartersPerFrame, double startQuarter,
                 bool hitAtStart, bool autoDelete, bool followHost) override;
    void turnOff() override;

    /** Sets the grid and restarts it (KVClock::restartGrid). */
    void configure (int timeSignature, int quantize);
    /** Sets the step (tempo ratio / tempo factor) and restarts the grid. */
    void setStepAndRewind (double newStep);
    /** The step for the sync toggle and tempo mode: 1 (sync) or host tempo /
        pattern tempo, divided by the tempo factor of parameter 407. */
    double stepFor (bool sync, int tempoMode, double hostTempo) const;

    /** Parameters 30, 32, 33, 406 and 407: the grid from the global settings
        (sync on) or the pattern's own, rewound; the step too when asked. */
    void reconfigure (bool sync, int globalTimeSignature, int globalQuantize, int tempoMode, double hostTempo,
                      bool updateStep);

    /** Starts playing at the host position (the caller has set the strum toggle). */
    void startPlaying (double newStep, double* quartersPerFrame, double hostQuarter);

    /** Message thread: hands a copy of the edited pattern to the audio thread. */
    void notifyPatternChanged();
    /** Audio thread, once per slice: installs the newest waiting copy. */
    void adoptPattern();

    juce::String generateFile() override;

    // The grid as last set, for the strum page and generateFile: written by
    // configure on the thread that sets it; the clock plays the copy it was
    // handed (playedGrid).
    int32_t timeSignature = 2;
    int32_t quantize = 2;
    int32_t ticksPerStep = 240;
    int32_t swing = 0;                          // parameter 31: any thread writes, audio thread reads
    int32_t stepsPerCycle = 16;
    KVKeySwitchNotes keySwitchNotes;            // the dispatch writes (audio thread), the export reads
    KVRelaxedValue<KVSEQPattern*> pattern { nullptr };   // the edited pattern: the audio thread chooses it, the pages read it
    std::shared_ptr<KVSEQPattern> playing;      // audio thread

protected:
    bool onHit() override;

private:
    void sendNote (int status, const KVSEQNote& note);

    /** An edited pattern's copy, with the pattern it was made of: a copy
        made just before another pattern was chosen is not played with it. */
    struct PatternCopy
    {
        const KVSEQPattern* source = nullptr;
        KVSEQPattern pattern;
    };

    KVSnapshotRing<PatternCopy, ringSlots> ring;
    std::shared_ptr<PatternCopy> adoptedCopy;   // audio thread: the copy `playing` may point into
    KVInstrument* instrument;
    KVPluginController* controller;
};
