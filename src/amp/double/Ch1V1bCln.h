#pragma once

#include "amp/double/Ch1V1bBase.h"

namespace MesaDouble3CH
{
/** The clean chain's third stage: a gain of -30 limited to [-135.6, 150]
    drives the coupling network. */
class Ch1V1bCln : public Ch1V1bBase
{
public:
    explicit Ch1V1bCln (float sampleRate) : Ch1V1bBase (sampleRate) {}

    /** Grid voltage -> plate voltage. */
    static float plate (float x) noexcept
    {
        if (x > 4.52f)
            return -135.6f;
        if (x < -5.0f)
            return 150.0f;
        return -30.0f * x;
    }

    /** Audio thread: in place; count <= 0 does nothing. */
    void process (int numSamples, float* samples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            Vsrc.step (sp2, (double) plate (samples[i]));
            samples[i] = (float) wdfVoltage (cpNext);
        }
    }
};
} // namespace MesaDouble3CH
