/*
 * Computes FIR outputs one input at a time: process() takes a sample and stores the result, which
 * getOutput() returns without recomputing. Each object keeps its own past inputs, so samples must
 * arrive in order.
 */
#pragma once

#include <cstddef>
#include <vector>

/** One phase of the polyphase rate changer: a short FIR. */
class DirectFormBase
{
public:
    virtual ~DirectFormBase() = default;
    virtual void process (float x) = 0;
    virtual float getOutput() const = 0;
};

/** Two-tap FIR. */
class DirectFormO1 final : public DirectFormBase
{
public:
    DirectFormO1 (float firstTap, float lastTap) : tap0 (firstTap), tap1 (lastTap) {}

    void process (float x) override
    {
        /* Uses lastInput before it is overwritten: taps 0.5 and 0.25 with inputs 1, 2 give 0.5,
           then 1.25. */
        output = tap0 * x + tap1 * lastInput;
        lastInput = x;
    }

    float getOutput() const override { return output; }

private:
    float tap0, tap1;
    float lastInput = 0.0f;
    float output = 0.0f;
};

/** N-tap FIR with a circular history (N >= 1). */
class DirectForm final : public DirectFormBase
{
public:
    explicit DirectForm (std::vector<float> taps);

    void process (float x) override;
    float getOutput() const override { return output; }

private:
    std::vector<float> taps;
    std::vector<float> history;
    std::vector<float> products;
    int historyIndex = 0;
    float output = 0.0f;
};
