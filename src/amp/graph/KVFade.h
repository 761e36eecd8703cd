#pragma once

#include <vector>

enum class FadeType
{
    Linear = 0,
    Decibel = 1
};

/** A precomputed fade walked sample by sample from a position; owners start
    a fade by setting position to 0 and read it (-1 = idle) to know whether
    one runs. Tables are rebuilt only in setSampleRate, never while processing. */
class KVFade
{
public:
    explicit KVFade (FadeType type);
    virtual ~KVFade() = default;

    /** Length = trunc(fs * seconds); throws std::range_error
        "crossFade, the time is too small!" below 2 (rate and length stay
        stored). Always refills the tables. */
    virtual void setSampleRate (float fs);

    bool isRunning() const { return position >= 0; }

    int position = -1;
    int length = 4410;
    float seconds = 0.1f;
    float sampleRate = 44100.0f;
    FadeType type;

protected:
    virtual void refill() = 0;

    static void fillRising (std::vector<float>& table, int length, FadeType type);
    static void fillFalling (std::vector<float>& table, int length, FadeType type);

    /** Samples of a block of n that lie inside the fade; ends the fade
        (position -1) when it reaches the end. */
    int advance (int n);
};
