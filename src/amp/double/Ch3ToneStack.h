#pragma once

#include "amp/double/ToneStackBlocks.h"

#include <type_traits>
#include <utility>

namespace MesaDouble3CH
{
/** The treble-capacitor branch: a single 680 pF for the modern voicing; 500 pF
    bridged by 180 pF in series with 10 Mohm otherwise. */
template <bool Modern>
struct TrebleBranch;

template <>
struct TrebleBranch<true>
{
    explicit TrebleBranch (double T) : C1 (6.8e-10, T, "C1") {}
    TerminatedCapacitor* top() { return &C1; }
    double outputTerm() const { return wdfVoltage (C1); }

    TerminatedCapacitor C1;
};

template <>
struct TrebleBranch<false>
{
    explicit TrebleBranch (double T)
        : R1 (10000000.0, "R1"), C1 (1.8e-10, T, "C1"), C2 (5e-10, T, "C2"), Serie1 (&R1, &C1, "Serie1"),
          P1 (&Serie1, &C2, "P1")
    {
    }
    Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedCapacitor>* top() { return &P1; }
    double outputTerm() const { return -wdfVoltage (C2); }

    TerminatedResistor R1;
    TerminatedCapacitor C1;
    TerminatedCapacitor C2;
    Serie<TerminatedResistor, TerminatedCapacitor> Serie1;
    Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedCapacitor> P1;
};

/** The passive three-pot tone stack behind the shared core of channels 2 and
    3, pots fixed at 0.5. It takes the plate voltage with its standing DC and
    removes the standing voltage before filtering. */
template <bool Modern>
class Ch3ToneStack
{
public:
    /** The core's plate at rest: its third stage's plate curve at a grid of
        0 V. The modern stack passes a constant input at twice its level, so
        whatever it is fed beyond this voltage at rest stands on channel 2's
        output, and reaches the cabinets as a step when the head starts. The
        core hands its plate voltage on as a float. */
    static constexpr double standingVoltage = (double) 211.87f;

    explicit Ch3ToneStack (float sampleRate)
        : T (1.0 / (double) sampleRate),
          branch (T),
          R2 (47000.0, "R2"),
          Rt (250000.0, "Rt"),
          Rm ((double) mid * 23750.0, "Rm"),
          za (T, 511875.0, c, d, "za"),
          zb (T, 511875.0, c, d, "zb"),
          zc (T, 511875.0, c, d, "zc"),
          sc (&zc, &Rm, "sc"),
          sa (&R2, &za, "sa"),
          sb (&Rt, &zb, "sb"),
          s1t (branch.top(), &sb, "s1t"),
          P2 (&sa, &s1t, "P2"),
          Sall (&P2, &sc, "Sall"),
          root ("Vsrc")
    {
        Sall.calculateDCRes();
    }
    Ch3ToneStack (const Ch3ToneStack&) = delete;
    Ch3ToneStack& operator= (const Ch3ToneStack&) = delete;

    /** Audio thread: filters count samples in place; count <= 0 does nothing. */
    void process (int count, float* samples) noexcept
    {
        for (int i = 0; i < count; ++i)
            samples[i] = step (samples[i]);
    }

    /** Audio thread: one sample. */
    float step (float sample) noexcept
    {
        const double k = 1.0 - (double) treble;
        const double x = (double) sample - standingVoltage;
        root.step (Sall, x);
        return (float) (x + k * wdfVoltage (Rt) + branch.outputTerm());
    }

    double portResistanceOfZa() const { return za.R; }

private:
    using Branch = TrebleBranch<Modern>;
    using BranchTop = std::remove_pointer_t<decltype (std::declval<Branch&>().top())>;

    float mid = 0.5f;
    float treble = 0.5f;
    double T;
    double c = 2e-8;
    double d = 2e-8;
    Branch branch;
    TerminatedResistor R2;
    TerminatedResistor Rt;
    TerminatedResistor Rm;
    ToneStack::Za za;
    ToneStack::Zb zb;
    ToneStack::Zc zc;
    Serie<ToneStack::Zc, TerminatedResistor> sc;
    Serie<TerminatedResistor, ToneStack::Za> sa;
    Serie<TerminatedResistor, ToneStack::Zb> sb;
    Serie<BranchTop, Serie<TerminatedResistor, ToneStack::Zb>> s1t;
    Parallel<Serie<TerminatedResistor, ToneStack::Za>, Serie<BranchTop, Serie<TerminatedResistor, ToneStack::Zb>>> P2;
    Serie<decltype (P2), decltype (sc)> Sall;
    IdealVoltageSource root;
};
} // namespace MesaDouble3CH
