#pragma once

#include "amp/double/WDFAdaptor.h"

namespace MesaDouble3CH
{
/** The modern channel's passive master: the pot leg bridged by 10 pF against
    the other leg, fed by an ideal source (so the 72k + 3 nF branch does not
    colour the output). Position fixed at 0.5. */
class Ch3MasterModern
{
public:
    explicit Ch3MasterModern (float sampleRate);
    Ch3MasterModern (const Ch3MasterModern&) = delete;
    Ch3MasterModern& operator= (const Ch3MasterModern&) = delete;

    /** Audio thread: in place; count <= 0 does nothing. */
    void process (int count, float* samples) noexcept
    {
        for (int i = 0; i < count; ++i)
            samples[i] = step (samples[i]);
    }

    /** Audio thread: one sample. */
    float step (float sample) noexcept
    {
        root.step (P, (double) sample);
        return (float) -wdfVoltage (Pm);
    }

private:
    float position = 0.5f;
    double T;
    TerminatedResistor Rp;
    TerminatedCapacitor Cp;
    Serie<TerminatedResistor, TerminatedCapacitor> Sp;
    TerminatedResistor Rm;
    TerminatedResistor Rmc;
    TerminatedCapacitor Cm;
    Parallel<TerminatedCapacitor, TerminatedResistor> Pm;
    Serie<decltype (Pm), TerminatedResistor> Sm;
    Parallel<decltype (Sp), decltype (Sm)> P;
    IdealVoltageSource root;
};
} // namespace MesaDouble3CH
