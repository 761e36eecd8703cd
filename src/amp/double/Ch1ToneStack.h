#pragma once

#include "amp/double/ToneStackBlocks.h"

#include <type_traits>
#include <utility>

namespace MesaDouble3CH
{
/** Channel 1's treble branch: 250 pF bridged by 2 nF in series with 10 Mohm
    in the clean chain, a single 2.25 nF in the pushed chain. */
template <bool Clean>
struct Ch1TrebleBranch;

template <>
struct Ch1TrebleBranch<true>
{
    explicit Ch1TrebleBranch (double T)
        : C1 (2e-9, T, "C1"), C2 (2.5e-10, T, "C2"), R1 (10000000.0, "R1"), Serie1 (&R1, &C1, "Serie1"),
          P1 (&Serie1, &C2, "P1")
    {
    }
    Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedCapacitor>* top() { return &P1; }

    TerminatedCapacitor C1;
    TerminatedCapacitor C2;
    TerminatedResistor R1;
    Serie<TerminatedResistor, TerminatedCapacitor> Serie1;
    Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedCapacitor> P1;
};

template <>
struct Ch1TrebleBranch<false>
{
    explicit Ch1TrebleBranch (double T) : C1 (2.25e-9, T, "C1") {}
    TerminatedCapacitor* top() { return &C1; }

    TerminatedCapacitor C1;
};

/** The tone stack inside the plate load of channel 1's first stage: the
    100 nF / 47 nF / 125k delta as star blocks, 150k from the plate, a 250k
    treble pot tapped at its middle and 12.5k to ground. No knob reaches it;
    channel 1's tone knobs act on filters behind the preamp. */
template <bool Clean>
class Ch1ToneStack
{
public:
    using Branch = Ch1TrebleBranch<Clean>;
    using BranchTop = std::remove_pointer_t<decltype (std::declval<Branch&>().top())>;
    using TrebleLeg = Serie<BranchTop, Serie<TerminatedResistor, ToneStack::Zb>>;
    using Upper = Parallel<Serie<TerminatedResistor, ToneStack::Za>, TrebleLeg>;
    using Top = Serie<Upper, Serie<ToneStack::Zc, TerminatedResistor>>;

    /** T is the sample period in double precision. */
    explicit Ch1ToneStack (double T)
        : branch (T),
          R2 (150000.0, "R2"),
          Rt (250000.0, "Rt"),
          Rm (12500.0, "Rm"),
          za (T, 125000.0, 1e-7, 4.7e-8, "za"),
          zb (T, 125000.0, 1e-7, 4.7e-8, "zb"),
          zc (T, 125000.0, 1e-7, 4.7e-8, "zc"),
          sa (&R2, &za, "sa"),
          sb (&Rt, &zb, "sb"),
          sc (&zc, &Rm, "sc"),
          s1t (branch.top(), &sb, "s1t"),
          P2 (&sa, &s1t, "P2"),
          top (&P2, &sc, "ch1ts")
    {
        top.calculateDCRes();
    }
    Ch1ToneStack (const Ch1ToneStack&) = delete;
    Ch1ToneStack& operator= (const Ch1ToneStack&) = delete;

    /** The stage's output: the treble pot's middle tap against the star's
        centre side of "zb", inverted. */
    double output() const noexcept { return -(0.5 * wdfVoltage (Rt) + wdfVoltage (zb)); }

    Branch branch;
    TerminatedResistor R2;
    TerminatedResistor Rt;
    TerminatedResistor Rm;
    ToneStack::Za za;
    ToneStack::Zb zb;
    ToneStack::Zc zc;
    Serie<TerminatedResistor, ToneStack::Za> sa;
    Serie<TerminatedResistor, ToneStack::Zb> sb;
    Serie<ToneStack::Zc, TerminatedResistor> sc;
    TrebleLeg s1t;
    Upper P2;
    Top top;
};

using Ch1ToneStackCln = Ch1ToneStack<true>;
using Ch1ToneStackPsh = Ch1ToneStack<false>;
} // namespace MesaDouble3CH
