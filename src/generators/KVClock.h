#pragma once

/** The base of every timed player. Time is counted in quarter notes; the
    instrument ticks every running clock once per engine frame.

    A clock fires when position >= (hitIndex + hitOffset) * step * multiplier + start.
    Audio thread only, except turnOn and the timing fields, which the parameter
    dispatch sets before the clock is put on the instrument's running list. */
class KVClock
{
public:
    virtual ~KVClock() = default;

    void turnOn (double step, double multiplier, double* increment, double start,
                 bool hitAtStart, bool autoDelete, bool followHost);
    void turnOff() { on = false; }

    /** Advances one engine frame; returns true when the clock has finished. */
    bool tick();

    /** The host's position while it plays; only host-following clocks react. */
    void setPpqStart (double quarterPosition);

    bool isOn() const { return on; }
    bool isAutoDelete() const { return autoDelete; }

    double position = 0.0;
    double step = 1.0;
    double multiplier = 1.0;
    double start = 0.0;
    double hitOffset = 1.0;
    double hitIndex = 0.0;
    bool on = false;
    bool autoDelete = false;
    bool followHost = false;

protected:
    /** One hit; returns true when the clock has finished. */
    virtual bool onHit() = 0;

private:
    double* increment = nullptr;
};
