#pragma once

#include "amp/graph/GainHelperV2.h"
#include "amp/graph/KVAmpGainWrap.h"
#include "amp/double/WDFAdaptor.h"

namespace MesaDouble3CH
{
/** Channel 1's gain pot between the first and second stage: the pot's
    network as a passive tree (a 250k pot at 0.99 of its travel, 120 pF across
    its lower leg, the next grid's 475k + 20 pF across the upper one), the
    Gain knob as a smoothed gain, and an asymmetric soft limit at +2.4 and
    -10 that stands for the next grid's conduction. */
class Ch1Gain
{
public:
    Ch1Gain (float sampleRate, SingleValueControl* gainKnob, GainHelperV2 curve);
    Ch1Gain (const Ch1Gain&) = delete;
    Ch1Gain& operator= (const Ch1Gain&) = delete;

    /** Audio thread: one audio channel in place; count <= 0 does nothing. */
    void process (int numSamples, float* samples) noexcept;

    /** The voltage across "Cnext" for one input sample. */
    double tick (double input) noexcept
    {
        vsrc.step (s, input);
        return wdfVoltage (Cnext);
    }

    /** The soft limit: +2.4 above 4, -10 below -15, -0 stays -0. */
    static float shape (float x) noexcept;
    /** Builds the shared limit tables; constructors call it so the audio thread never does. */
    static void prepareTables();

    /** Knob 0, 5, 10 -> -60, -30, 0 dB. */
    static GainHelperV2 knobCurve() { return GainHelperV2 (0.0f, 5.0f, 10.0f, -60.0f, -30.0f, 0.0f); }

    KVAmpGainWrap& getGainNode() { return gain; }

    double T;
    IdealVoltageSource vsrc { "vsrc" };
    TerminatedResistor Rg1 { 250000.0 * (double) 0.99f, "Rg1" };
    TerminatedResistor Rg0 { 250000.0 - Rg1.R, "Rg0" };
    TerminatedCapacitor c0 { 1.2e-10, T, "c0" };
    TerminatedResistor Rnext { 475000.0, "Rnext" };
    TerminatedCapacitor Cnext { 2e-11, T, "Cnext" };
    Serie<TerminatedResistor, TerminatedCapacitor> SerialNext { &Rnext, &Cnext, "SerialNext" };
    Parallel<TerminatedCapacitor, TerminatedResistor> pg { &c0, &Rg0, "pg" };
    Parallel<decltype (SerialNext), TerminatedResistor> p { &SerialNext, &Rg1, "p" };
    Serie<decltype (pg), decltype (p)> s { &pg, &p, "s" };

private:
    KVAmpGainWrap gain;
};
} // namespace MesaDouble3CH
