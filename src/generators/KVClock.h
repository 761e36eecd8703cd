#pragma once

#include "shared/KVRelaxedValue.h"

#include <juce_core/juce_core.h>

/** The base of every timed player. Time is counted in quarter notes; the
    instrument ticks every running clock once per engine frame.

    position is the quarter of the frame being ticked: while the host plays it
    is the host's position at the block start plus the frames since, so a clock
    started at a frame starts at that frame's quarter and keeps it across
    blocks of any size. A clock fires in the first frame whose quarter reaches
    (hitIndex + hitOffset) * step * multiplier + start; each onHit advances
    hitIndex itself (by one, or by a fraction), and onHit sees the position of
    the frame it fires in.

    Threads: tick, onHit, setPpqStart, turnOn and turnOff run on the thread
    that owns the instrument's clocks (KVInstrument::ownsClocksHere: the
    audio thread once the processor is prepared); other threads hand their
    changes over (KVGridClock) or post them to the audio thread. */
class KVClock
{
public:
    KVClock() = default;
    virtual ~KVClock() = default;

    /** Advances one engine frame; returns true when the clock has finished
        and must leave the running list. */
    virtual bool tick();

    /** The host's block-start position while it plays. A jump back of more
        than 0.1 quarter keeps the time elapsed since start; every other move
        only moves the position. */
    virtual void setPpqStart (double hostQuarter);

    /** Restarts the hit grid after its interval or its steps changed. While
        the host moves the clock, the grid counts from the host's quarter 0 and
        the next hit is the first grid step at or after the position, so
        nothing behind the host position is played again; otherwise the clock
        rewinds to 0 with its next hit one interval away. */
    void restartGrid();

    /** Arms the clock. hitAtStart puts hit 0 at start; otherwise the first hit
        falls one interval after start. Does not enter the running list. */
    virtual void turnOn (double step, double multiplier, double* quartersPerFrame, double startQuarter,
                         bool hitAtStart, bool autoDelete, bool followHost);

    /** Called whenever the clock leaves the running list. */
    virtual void turnOff() { on = false; }

    bool isOn() const { return on; }
    bool isAutoDelete() const { return autoDelete; }

    /** The interval between two hits, in quarter notes. */
    double getInterval() const { return step * multiplier; }

    double position = 0.0;            // quarter notes
    double step = -1.0;
    double multiplier = -1.0;
    double* increment = nullptr;      // the time base's quarters per frame; read every tick, not owned
    double start = 0.0;               // quarter note of hit 0
    double hitOffset = 0.0;           // fraction of an interval added to hitIndex (random timing)
    double hitIndex = 0.0;            // the next hit, in intervals
    KVRelaxedValue<bool> on { false };   // the clocks' thread writes it; the pages read it
    bool autoDelete = false;          // the instrument deletes the clock when it leaves the list
    bool followHost = true;
    bool movedByHost = false;         // setPpqStart has moved the clock since turnOn

    /** A hit is due this much of a frame before its exact quarter, so the
        rounding of positions summed over blocks of different sizes never
        moves a hit that falls on a frame to the next one. */
    static constexpr double hitTolerance = 1.0e-3;

protected:
    /** Whether the hit at `threshold` quarters falls in the current frame. */
    bool isDue (double threshold) const
    {
        const double frame = increment != nullptr ? *increment : 0.0;
        return position + frame * hitTolerance >= threshold;
    }
    /** Puts the first hit `frames` engine frames after the start. */
    void delayFirstHit (double frames)
    {
        const double interval = getInterval();
        if (increment != nullptr && interval > 0.0)
            hitOffset = frames * *increment / interval;
    }
    /** Moves the position to the next frame. */
    void advance()
    {
        if (increment != nullptr)
            position += *increment;
    }

    /** One hit; returns true when the clock has finished. */
    virtual bool onHit() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (KVClock)
};

/** Something whose material can be written as a standard MIDI file and
    dragged to the host. */
class KVFileExporter
{
public:
    virtual ~KVFileExporter() = default;

    /** Writes the current material into the product's temporary export folder
        and returns the file's full path; an empty string when there was
        nothing to write or the file could not be written. Message thread. */
    virtual juce::String generateFile() = 0;
};
