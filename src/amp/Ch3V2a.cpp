/*
 * Simulates one triode stage as a circuit solved sample by sample, with a source at the grid and
 * parallel networks at cathode and plate. The constructor builds the shaper tables, computes the
 * DC resistances, links the tree and can then load a saved operating point. process() ticks the
 * circuit, inverts and scales the result, and passes it through shape(), which bends large values
 * with two tables shared by all instances.
 */
#include "amp/Ch3V2a.h"

#include "amp/AmpStateDocuments.h"
#include "amp/AmpUtilitiesPivotPointCollection.h"
#include "amp/WDFStateWriter.h"

namespace MesaDouble3CH
{
namespace
{
    ResVoltageSource makeSource (double resistance, double voltage, const juce::String& name)
    {
        ResVoltageSource source;
        initResVoltageSource (source, resistance, voltage, name);
        return source;
    }

    std::unique_ptr<LKTable> makeShaperTable (float xmax, float halfWidth, std::pair<float, float> knee,
                                              std::pair<float, float> end)
    {
        // The knee width is passed relative to xmax: 2 * 50 / 100 = 1 for the positive table, 2 *
        // 37.5 / 150 = 0.5 for the negative one.
        AmpUtilities::PivotPointCollection curve (0.0f, xmax, 0.0f, xmax, 2.0f * halfWidth / xmax, 0.05f);
        curve.addPoint ({ 0.0f, 0.0f });
        curve.addPoint (knee);
        curve.addPoint (end);
        return curve.genLKTableV1();
    }

    const LKTable& positiveTable()
    {
        // Slope 1 up to the pivot at 80, then 8 / 20 = 0.4 towards the end point.
        static const std::unique_ptr<LKTable> t = makeShaperTable (100.0f, 50.0f, { 80.0f, 80.0f }, { 100.0f, 88.0f });
        return *t;
    }

    const LKTable& negativeTable()
    {
        // Indexed by magnitude: slope 1 up to the pivot at 100, then 12 / 50 = 0.24.
        static const std::unique_ptr<LKTable> t =
            makeShaperTable (150.0f, 37.5f, { 100.0f, 100.0f }, { 150.0f, 112.0f });
        return *t;
    }

    double lookup (const LKTable& t, double x) noexcept
    {
        const int n = (int) t.values.size();
        int i = (int) std::floor ((x - t.start) * t.invStep);
        // Clamping to the last pair keeps i + 1 inside the table; an x past either end is
        // extrapolated from the nearest pair.
        i = std::max (0, std::min (i, n - 2));
        const double xi = t.start + i * t.step;
        const double xj = xi + t.step;
        return (t.values[(size_t) i] * (xj - x) + t.values[(size_t) i + 1] * (x - xi)) * t.invStep;
    }
} // namespace

Ch3V2a::Ch3V2a (float sampleRate, bool loadOperatingPoint)
    : Vsrc (makeSource (10.0, 0.0, "Vsrc")),
      ck (1e-6, 1.0 / (double) sampleRate, "ck"),
      VddAtPlate (makeSource (100000.0, 394.0, "VddAtPlate")),
      Cp (2e-8, 1.0 / (double) sampleRate, "Cp"),
      ParallelAtPlate (&VddAtPlate, &SerieAtPlate, "ParallelAtPlate"),
      circuit { Vsrc.R, ParallelAtCathode.R, ParallelAtPlate.R },
      ports { &Vsrc, &ParallelAtCathode, &ParallelAtPlate },
      solver (&params_triodek_model::array_params_triodek_struct[1], &table, circuit, "v2a_ch3_dualrectifier_ipsolver"),
      triode (solver, ports, "dualrectifier.v2a.ch3")
{
    prepareShaperTables();
    ParallelAtCathode.calculateDCRes();
    ParallelAtPlate.calculateDCRes();
    // The tree points at members of this same object, so a memberwise copy would still refer to
    // the old one.
    tree.triode = &triode;
    tree.grid = &Vsrc;
    tree.cathode = &ParallelAtCathode;
    tree.plate = &ParallelAtPlate;
    if (loadOperatingPoint)
        if (auto document = AmpStateDocuments::load ("Ch3V2a", sampleRate))
            tree.loadOperatingPoint (*document);
}

void Ch3V2a::prepareShaperTables()
{
    // Calling each function once builds its static table here, so process() finds it ready.
    positiveTable();
    negativeTable();
}

float Ch3V2a::shape (float J) noexcept
{
    if (J > 20.0f)
        return (float) lookup (positiveTable(), (double) J);
    if (J < -70.0f)
        return (float) -lookup (negativeTable(), (double) -J);
    return J;
}

void Ch3V2a::process (int numSamples, float* samples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // For example, 147.5 from tick() becomes -100, which is below -70 and so goes through the
        // negative table.
        const float v = (float) tick ((double) samples[i]);
        samples[i] = shape (v * -1000.0f / 1475.0f);
    }
}

std::unique_ptr<juce::XmlElement> Ch3V2a::createStateDocument() const
{
    return WDFStateWriter::document (tree, triode.name);
}
} // namespace MesaDouble3CH
