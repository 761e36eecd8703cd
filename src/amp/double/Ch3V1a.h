#pragma once

#include "amp/double/WDFTreeThree.h"
#include "amp/graph/interpolator3d_node.h"

#include <memory>
#include <vector>

namespace MesaDouble3CH
{
/** The first triode stage shared by channels 2 and 3: grid behind 10k,
    cathode 1800 || (100 + 1 uF), plate fed from 413 V through 220k, coupled
    through 20 nF into 2.2M and a 519.4k || 2.082 nF chain to a 250k pot fixed
    at 0.9 of its travel (upper leg bridged by 1 nF), loaded by the next
    grid's 475k + 20 pF. The next grid's voltage goes through a shaper that
    stands for that grid's conduction. */
class Ch3V1a
{
public:
    using Cathode = Parallel<TerminatedResistor, Serie<TerminatedResistor, TerminatedCapacitor>>;
    using NextGrid = Serie<TerminatedResistor, TerminatedCapacitor>;
    using Wiper = Parallel<NextGrid, TerminatedResistor>;
    using UpperLeg = Parallel<TerminatedResistor, TerminatedCapacitor>;
    using PotChain = Serie<UpperLeg, Wiper>;
    using Bridge = Parallel<TerminatedCapacitor, TerminatedResistor>;
    using Chain = Serie<Bridge, PotChain>;
    using Shunt = Parallel<TerminatedResistor, Chain>;
    using Coupling = Serie<Shunt, TerminatedCapacitor>;
    using Plate = Parallel<ResVoltageSource, Coupling>;

    /** The raw flag is kept for the raw voicing's state set; that voicing is
        never built, so both flags start from the same operating point. */
    Ch3V1a (float sampleRate, bool raw, bool loadOperatingPoint = true);
    Ch3V1a (const Ch3V1a&) = delete;
    Ch3V1a& operator= (const Ch3V1a&) = delete;

    /** Audio thread: in place; count <= 0 leaves the block unchanged. */
    void process (int numSamples, float* samples) noexcept;

    /** One sample for a grid voltage; returns the next grid's voltage. */
    double tick (double gridVoltage) noexcept
    {
        Vsrc.Vs = gridVoltage;
        tree.cycle();
        return wdfVoltage (CpNext);
    }

    /** One sample in, one out: the tree and the shaper. */
    float step (float sample) noexcept { return shape (tick ((double) sample)); }

    /** The shaper on the next grid's voltage. */
    static float shape (double v) noexcept;

    std::unique_ptr<juce::XmlElement> createStateDocument() const;

    static constexpr float potTotal = 250000.0f;
    static constexpr float potPosition = 0.9f;

    interpolator3d_node table;
    bool raw;
    double T;
    ResVoltageSource Vsrc = makeResVoltageSource (10000.0, 0.0, "Vsrc");
    TerminatedResistor Rk0 { 1800.0, "Rk0" };
    TerminatedResistor Rk1 { 100.0, "Rk1" };
    TerminatedCapacitor Ck { 1e-6, T, "Ck" };
    Serie<TerminatedResistor, TerminatedCapacitor> SerieAtCathode { &Rk1, &Ck, "SerieAtCathode" };
    Cathode ParallelAtCathode { &Rk0, &SerieAtCathode, "ParallelAtCathode" };
    TerminatedResistor RpNext { 475000.0, "RpNext" };
    TerminatedCapacitor CpNext { 2e-11, T, "CpNext" };
    NextGrid SerieForRpNextAndCpNext { &RpNext, &CpNext, "SerieForRpNextAndCpNext" };
    TerminatedResistor Ro { (double) (potTotal * potPosition), "Ro" };
    Wiper ParallelForSpNextAndRout { &SerieForRpNextAndCpNext, &Ro, "ParallelForSpNextAndRout" };
    TerminatedResistor Roc { (double) potTotal - Ro.R, "Roc" };
    TerminatedCapacitor Cp2 { 1e-9, T, "Cp2" };
    UpperLeg ParallelForRocAnd1nAtPlate { &Roc, &Cp2, "ParallelForRocAnd1nAtPlate" };
    PotChain SerieAtPlateOut { &ParallelForRocAnd1nAtPlate, &ParallelForSpNextAndRout, "SerieAtPlateOut" };
    TerminatedCapacitor Cp1 { 2.082e-9, T, "Cp1" };
    TerminatedResistor Rp1 { 519400.0, "Rp1" };
    Bridge ParallelFor680kAnd2nAtPlate { &Cp1, &Rp1, "ParallelFor680kAnd2nAtPlate" };
    Chain SerieForParallelAndSerieAtPlate { &ParallelFor680kAnd2nAtPlate, &SerieAtPlateOut,
                                            "SerieForParallelAndSerieAtPlate" };
    TerminatedResistor Rp0 { 2200000.0, "Rp0" };
    Shunt ParallelFor22MAndSerieAtPlate { &Rp0, &SerieForParallelAndSerieAtPlate, "ParallelFor2.2MAndSerieAtPlate" };
    TerminatedCapacitor Cp0 { 2e-8, T, "Cp0" };
    Coupling SerieFor20nAndParallelAtPlate { &ParallelFor22MAndSerieAtPlate, &Cp0, "SerieFor20nAndParallelAtPlate" };
    ResVoltageSource VddAtPlate = makeResVoltageSource (220000.0, 413.0, "VddAtPlate");
    Plate ParallelAtPlate { &VddAtPlate, &SerieFor20nAndParallelAtPlate, "ParallelAtPlate" };
    std::vector<double> circuit { Vsrc.R, ParallelAtCathode.R, ParallelAtPlate.R };
    std::vector<WDF*> ports { &Vsrc, &ParallelAtCathode, &ParallelAtPlate };
    triodecc_ip_solver solver;
    triode_cc triode;
    WDFTreeThree<Cathode, Plate> tree { "Ch3V1a" };
};
} // namespace MesaDouble3CH
