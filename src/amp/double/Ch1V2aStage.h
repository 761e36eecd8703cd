#pragma once

#include "amp/double/WDFTreeThree.h"
#include "amp/graph/interpolator3d_node.h"

#include <memory>
#include <vector>

namespace MesaDouble3CH
{
/** The clean chain's divider behind the coupling capacitor: 3.3M || 39 pF
    above the next grid (330k || 47 pF), which is shunted by 2 nF + 20M. */
struct Ch1V2aClnLoad
{
    Ch1V2aClnLoad (double T, Parallel<TerminatedResistor, TerminatedCapacitor>* nextGrid)
        : cp0 (2e-9, T, "cp0"), rp0 (20000000.0, "rp0"), sp0 (&cp0, &rp0, "sp0"), pp0 (&sp0, nextGrid, "pp0"),
          cp1 (3.9e-11, T, "cp1"), rp1 (3300000.0, "rp1"), pp1 (&rp1, &cp1, "pp1"), top (&pp1, &pp0, "sp1")
    {
    }

    TerminatedCapacitor cp0;
    TerminatedResistor rp0;
    Serie<TerminatedCapacitor, TerminatedResistor> sp0;
    Parallel<Serie<TerminatedCapacitor, TerminatedResistor>, Parallel<TerminatedResistor, TerminatedCapacitor>> pp0;
    TerminatedCapacitor cp1;
    TerminatedResistor rp1;
    Parallel<TerminatedResistor, TerminatedCapacitor> pp1;
    Serie<decltype (pp1), decltype (pp0)> top;
};

/** The pushed chain's load: 20M to ground beside a divider of 3.3M bypassed
    by 2.039 nF above the next grid. */
struct Ch1V2aPshLoad
{
    Ch1V2aPshLoad (double T, Parallel<TerminatedResistor, TerminatedCapacitor>* nextGrid)
        : cp2 (2.039e-9, T, "cp2"), rp2 (3300000.0, "rp2"), pp2 (&rp2, &cp2, "pp2"), sp2 (&pp2, nextGrid, "sp2"),
          rp3 (20000000.0, "rp3"), top (&rp3, &sp2, "pp3")
    {
    }

    TerminatedCapacitor cp2;
    TerminatedResistor rp2;
    Parallel<TerminatedResistor, TerminatedCapacitor> pp2;
    Serie<decltype (pp2), Parallel<TerminatedResistor, TerminatedCapacitor>> sp2;
    TerminatedResistor rp3;
    Parallel<TerminatedResistor, decltype (sp2)> top;
};

/** Channel 1's second triode stage: grid behind 475k, cathode
    1800 || 15 uF || (100 + 1 uF), plate fed from 394 V through 100k and
    coupled through 47 nF into the chain's divider. The output is the next
    grid's voltage. */
template <typename LoadNet, bool Clean>
class Ch1V2aStage
{
public:
    using NextGrid = Parallel<TerminatedResistor, TerminatedCapacitor>;
    using Cathode = Parallel<Parallel<Serie<TerminatedResistor, TerminatedCapacitor>, TerminatedCapacitor>, TerminatedResistor>;
    using Coupling = Serie<TerminatedCapacitor, std::remove_reference_t<decltype (std::declval<LoadNet&>().top)>>;
    using Plate = Parallel<ResVoltageSource, Coupling>;

    explicit Ch1V2aStage (float sampleRate, bool loadOperatingPoint = true);
    Ch1V2aStage (const Ch1V2aStage&) = delete;
    Ch1V2aStage& operator= (const Ch1V2aStage&) = delete;

    /** Audio thread: in place; count <= 0 leaves the block unchanged. */
    void process (int numSamples, float* samples) noexcept { processTriodeStage (*this, numSamples, samples); }

    double tick (double gridVoltage) noexcept
    {
        Vsrc.Vs = gridVoltage;
        tree.cycle();
        return wdfVoltage (cpNext);
    }

    std::unique_ptr<juce::XmlElement> createStateDocument() const;

    static const char* documentKey() { return Clean ? "Ch1V2aCln" : "Ch1V2aPsh"; }

    interpolator3d_node table;
    double T;
    ResVoltageSource Vsrc = makeResVoltageSource (475000.0, 0.0, "Vsrc");
    TerminatedResistor rk { 1800.0, "rk" };
    TerminatedCapacitor ck { 1.5e-5, T, "ck" };
    TerminatedResistor rk0 { 100.0, "rk0" };
    TerminatedCapacitor ck0 { 1e-6, T, "ck0" };
    Serie<TerminatedResistor, TerminatedCapacitor> sk0 { &rk0, &ck0, "sk0" };
    Parallel<decltype (sk0), TerminatedCapacitor> pk0 { &sk0, &ck, "pk0" };
    Cathode pk { &pk0, &rk, "pk" };
    ResVoltageSource vdd = makeResVoltageSource (100000.0, 394.0, "vdd");
    TerminatedCapacitor cpNext { 4.7e-11, T, "cpNext" };
    TerminatedResistor rpNext { 330000.0, "rpNext" };
    NextGrid ppNext { &rpNext, &cpNext, "ppNext" };
    TerminatedCapacitor cp { 4.7e-8, T, "cp" };
    LoadNet load { T, &ppNext };
    Coupling sp { &cp, &load.top, "sp" };
    Plate pp { &vdd, &sp, "pp" };
    std::vector<double> circuit { Vsrc.R, pk.R, pp.R };
    std::vector<WDF*> ports { &Vsrc, &pk, &pp };
    triodecc_ip_solver solver;
    triode_cc triode;
    WDFTreeThree<Cathode, Plate> tree { "Ch1V2a" };
};

using Ch1V2aCln = Ch1V2aStage<Ch1V2aClnLoad, true>;
using Ch1V2aPsh = Ch1V2aStage<Ch1V2aPshLoad, false>;

extern template class Ch1V2aStage<Ch1V2aClnLoad, true>;
extern template class Ch1V2aStage<Ch1V2aPshLoad, false>;
} // namespace MesaDouble3CH
