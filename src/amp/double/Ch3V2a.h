#pragma once

#include "amp/graph/PivotCurve.h"
#include "amp/double/WDFTreeThree.h"
#include "amp/graph/interpolator3d_node.h"

#include <memory>
#include <vector>

namespace MesaDouble3CH
{
/** The second triode stage shared by channels 2 and 3: grid behind 10 ohm,
    cathode 1800 || (100 + 1 uF), plate fed from 394 V through 100k and
    coupled through 20 nF into 1.475M. The output is the current in that
    load (in microamps, inverted) through a soft clipper that is the identity
    between -70 and 20. */
class Ch3V2a
{
public:
    using Cathode = Parallel<TerminatedResistor, Serie<TerminatedResistor, TerminatedCapacitor>>;
    using Plate = Parallel<ResVoltageSource, Serie<TerminatedResistor, TerminatedCapacitor>>;

    /** Builds the tree for a rate and, unless told otherwise, puts it at its
        embedded operating point. */
    explicit Ch3V2a (float sampleRate, bool loadOperatingPoint = true);
    Ch3V2a (const Ch3V2a&) = delete;
    Ch3V2a& operator= (const Ch3V2a&) = delete;

    /** Audio thread: replaces each sample by the stage's output; count <= 0
        leaves the block unchanged. */
    void process (int numSamples, float* samples) noexcept;

    /** One sample of the tree for a grid voltage; returns the voltage across
        the 1.475M load. */
    double tick (double gridVoltage) noexcept
    {
        Vsrc.Vs = gridVoltage;
        tree.cycle();
        return wdfVoltage (Rp);
    }

    /** One sample in, one out: the tree and the clipper on its load current. */
    float step (float sample) noexcept
    {
        const float v = (float) tick ((double) sample);
        return shape (v * -1000.0f / 1475.0f);
    }

    /** The soft clipper on the load current J (microamps, inverted). */
    static float shape (float J) noexcept;

    /** The state document of the tree as it stands (the operating-point form). */
    std::unique_ptr<juce::XmlElement> createStateDocument() const;

    /** Builds the two clipper tables; called by every constructor so that the
        audio thread never builds them. */
    static void prepareShaperTables();

    interpolator3d_node table;
    ResVoltageSource Vsrc;
    TerminatedResistor rk0 { 1800.0, "rk0" };
    TerminatedResistor rk1 { 100.0, "rk1" };
    TerminatedCapacitor ck;
    Serie<TerminatedResistor, TerminatedCapacitor> SerieAtCathode { &rk1, &ck, "SerieAtCathode" };
    Cathode ParallelAtCathode { &rk0, &SerieAtCathode, "ParallelAtCathode" };
    ResVoltageSource VddAtPlate;
    TerminatedCapacitor Cp;
    TerminatedResistor Rp { 1475000.0, "Rp" };
    Serie<TerminatedResistor, TerminatedCapacitor> SerieAtPlate { &Rp, &Cp, "SerieAtPlate" };
    Plate ParallelAtPlate;
    std::vector<double> circuit;
    std::vector<WDF*> ports;
    triodecc_ip_solver solver;
    triode_cc triode;
    WDFTreeThree<Cathode, Plate> tree { "Ch3V2a" };
};
} // namespace MesaDouble3CH
