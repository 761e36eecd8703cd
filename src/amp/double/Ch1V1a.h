#pragma once

#include "amp/double/Ch1ToneStack.h"
#include "amp/double/WDFTreeThree.h"
#include "amp/graph/interpolator3d_node.h"

#include <memory>
#include <vector>

namespace MesaDouble3CH
{
/** Channel 1's first triode stage: grid behind 1 ohm, cathode
    1800 || (100 + 1 uF), plate fed from 413 V through 200k and loaded by
    1 nF and by the channel's passive tone stack. Clean and pushed differ only
    in the stack's treble branch. The output is taken inside the stack. */
template <bool Clean>
class Ch1V1a
{
public:
    using Cathode = Parallel<TerminatedResistor, Serie<TerminatedResistor, TerminatedCapacitor>>;
    using Stack = Ch1ToneStack<Clean>;
    using Load = Parallel<typename Stack::Top, TerminatedCapacitor>;
    using Plate = Parallel<Load, ResVoltageSource>;

    /** Builds the tree for a rate and, unless told otherwise, puts it at its
        embedded operating point. */
    explicit Ch1V1a (float sampleRate, bool loadOperatingPoint = true);
    Ch1V1a (const Ch1V1a&) = delete;
    Ch1V1a& operator= (const Ch1V1a&) = delete;

    /** Audio thread: in place; count <= 0 leaves the block unchanged. */
    void process (int numSamples, float* samples) noexcept { processTriodeStage (*this, numSamples, samples); }

    /** One sample for a grid voltage; returns the stage's output. */
    double tick (double gridVoltage) noexcept
    {
        Vsrc.Vs = gridVoltage;
        tree.cycle();
        return ch1ts.output();
    }

    std::unique_ptr<juce::XmlElement> createStateDocument() const;

    /** The name of the stage's embedded documents. */
    static const char* documentKey() { return Clean ? "Ch1V1aCln" : "Ch1V1aPsh"; }

    interpolator3d_node table;
    double T;          // the stage's own capacitors: the period in single precision
    double stackT;     // the tone stack: the period in double precision
    ResVoltageSource Vsrc = makeResVoltageSource (1.0, 0.0, "Vsrc");
    TerminatedResistor Rk { 1800.0, "Rk" };
    TerminatedResistor Rk1 { 100.0, "Rk1" };
    TerminatedCapacitor Ck1 { 1e-6, T, "Ck1" };
    Serie<TerminatedResistor, TerminatedCapacitor> SerieAtCathode { &Rk1, &Ck1, "SerieAtCathode" };
    Cathode ParallelAtCathode { &Rk, &SerieAtCathode, "ParallelAtCathode" };
    ResVoltageSource Vdd = makeResVoltageSource (200000.0, 413.0, "Vdd");
    TerminatedCapacitor Cp { 1e-9, T, "Cp" };
    Stack ch1ts { stackT };
    Load ParallelOfTS { &ch1ts.top, &Cp, "ParallelOfTS" };
    Plate ParallelOfVdd { &ParallelOfTS, &Vdd, "ParallelOfVdd" };
    std::vector<double> circuit { Vsrc.R, ParallelAtCathode.R, ParallelOfVdd.R };
    std::vector<WDF*> ports { &Vsrc, &ParallelAtCathode, &ParallelOfVdd };
    triodecc_ip_solver solver;
    triode_cc triode;
    WDFTreeThree<Cathode, Plate> tree { "Ch1V1a" };
};

using Ch1V1aCln = Ch1V1a<true>;
using Ch1V1aPsh = Ch1V1a<false>;

extern template class Ch1V1a<true>;
extern template class Ch1V1a<false>;
} // namespace MesaDouble3CH
