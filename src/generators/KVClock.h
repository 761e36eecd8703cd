#pragma once

#include <juce_core/juce_core.h>

/** The base of every timed player. Time is counted in quarter notes; the
    instrument ticks every running clock once per engine frame.

    A clock fires when, after a frame's increment, position reaches
    (hitIndex + hitOffset) * step * multiplier + start. Each onHit advances
    hitIndex itself (by one, or by a fraction).

    Threads: tick, onHit and setPpqStart run on the audio thread under the
    instrument's clock-list lock; turnOn and turnOff may run on any thread,
    always under that same lock (see KVInstrument::addClock / removeClock). */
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
    bool on = false;
    bool autoDelete = false;          // the instrument deletes the clock when it leaves the list
    bool followHost = true;

protected:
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
