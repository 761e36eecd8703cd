/*
 * Filters one sample per process call, carrying the previous input and output over to the next.
 */
#pragma once

/** First-order all-pass (a + z^-1) / (1 + a z^-1). */
struct AllPassSection
{
    float lastOutput = 0.0f;
    float lastInput = 0.0f;
    float coefficient = 0.0f;

    float process (float x)
    {
        const float y = coefficient * (x - lastOutput) + lastInput;
        lastInput = x;
        lastOutput = y;
        return y;
    }
};
