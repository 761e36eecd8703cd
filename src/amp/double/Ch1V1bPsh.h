#pragma once

#include "amp/double/Ch1V1bBase.h"

namespace MesaDouble3CH
{
/** The pushed chain's third stage: the piecewise grid-to-plate curve drives
    1.5M bridged by 330k + 47 pF in front of the coupling network. */
class Ch1V1bPsh : public Ch1V1bBase
{
public:
    explicit Ch1V1bPsh (float sampleRate);

    /** Grid voltage -> plate voltage: 394 below -10, the cubic pieces up to
        25, a straight continuation from there. */
    float plate (float x) const noexcept
    {
        if (x < -10.0f)
            return 394.0f;
        if (x >= 25.0f)
            return 0.30736f * x + 16.992f;
        return pieceCurve (x);
    }

    /** Audio thread: in place; count <= 0 does nothing. */
    void process (int numSamples, float* samples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            Vsrc.step (sp3, (double) plate (samples[i]));
            samples[i] = (float) wdfVoltage (cpNext);
        }
    }

    TerminatedCapacitor cp2 { 4.7e-11, T, "cp2" };
    TerminatedResistor rp2 { 330000.0, "rp2" };
    Serie<TerminatedCapacitor, TerminatedResistor> sp2p { &cp2, &rp2, "sp2p" };
    TerminatedResistor rp2p { 1500000.0, "rp2p" };
    Parallel<TerminatedResistor, decltype (sp2p)> pp2 { &rp2p, &sp2p, "pp2" };
    Serie<decltype (pp2), Network> sp3 { &pp2, &sp2, "sp3" };
};
} // namespace MesaDouble3CH
