/*
 * Solves a triode stage sample by sample and clips the current in its plate load. The tree keeps
 * its state from one block to the next, while the two clipper tables are shared by all instances.
 * Construction fills the tables and attaches the tree, after which process can run.
 */
#include "amp/double/Ch3V2a.h"

#include "amp/double/AmpStateDocuments.h"
#include "amp/graph/LKTableLookup.h"
#include "amp/double/WDFStateWriter.h"

namespace MesaDouble3CH
{
namespace
{
    const LKTable& positiveTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (100.0f, 50.0f, { 80.0f, 80.0f }, { 100.0f, 88.0f });
        return *t;
    }

    const LKTable& negativeTable()
    {
        static const std::unique_ptr<LKTable> t =
            makeKneeTable (150.0f, 37.5f, { 100.0f, 100.0f }, { 150.0f, 112.0f });
        return *t;
    }
} // namespace

// Members initialise in declaration order, so the three ports exist before circuit copies their
// resistances and before the solver receives circuit.
Ch3V2a::Ch3V2a (float sampleRate, bool loadOperatingPoint)
    : Vsrc (makeResVoltageSource (10.0, 0.0, "Vsrc")),
      ck (1e-6, 1.0 / (double) sampleRate, "ck"),
      VddAtPlate (makeResVoltageSource (100000.0, 394.0, "VddAtPlate")),
      Cp (2e-8, 1.0 / (double) sampleRate, "Cp"),
      ParallelAtPlate (&VddAtPlate, &SerieAtPlate, "ParallelAtPlate"),
      circuit { Vsrc.R, ParallelAtCathode.R, ParallelAtPlate.R },
      ports { &Vsrc, &ParallelAtCathode, &ParallelAtPlate },
      solver (&params_triodek_model::array_params_triodek_struct[1], &table, circuit, "v2a_ch3_dualrectifier_ipsolver"),
      triode (solver, ports, "dualrectifier.v2a.ch3")
{
    prepareShaperTables();
    const auto document = loadOperatingPoint ? AmpStateDocuments::load ("Ch3V2a", sampleRate) : nullptr;
    // The document pointer is null when no operating point is requested; otherwise the document is
    // freed as the constructor returns.
    tree.attach (&triode, &Vsrc, &ParallelAtCathode, &ParallelAtPlate, document.get());
}

void Ch3V2a::prepareShaperTables()
{
    positiveTable();
    negativeTable();
}

// Both limits are strict, so 20 and -70 pass unchanged. A load voltage of 147.5 V arrives as J =
// -100, and the negative table is read at 100 and the result negated.
float Ch3V2a::shape (float J) noexcept
{
    if (J > 20.0f)
        return (float) lkTableLookup (positiveTable(), (double) J);
    if (J < -70.0f)
        return (float) -lkTableLookup (negativeTable(), (double) -J);
    return J;
}

void Ch3V2a::process (int numSamples, float* samples) noexcept
{
    solver.takeOverTable();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = step (samples[i]);
}

std::unique_ptr<juce::XmlElement> Ch3V2a::createStateDocument() const
{
    return WDFStateWriter::document (tree, triode.name);
}
} // namespace MesaDouble3CH
