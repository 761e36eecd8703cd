/*
 * Runs a triode stage one sample at a time: the input becomes the grid source's voltage, the tree
 * cycles once, and the voltage across CpNext goes through a two-sided shaper. The constructor
 * builds the tables and attaches the tree before any block can run. State stays in the tree
 * between blocks, so samples must arrive in order.
 */
#include "amp/double/Ch3V1a.h"

#include "amp/double/AmpStateDocuments.h"
#include "amp/graph/LKTableLookup.h"
#include "amp/double/WDFStateWriter.h"

#include <cmath>

namespace MesaDouble3CH
{
namespace
{
    const LKTable& positiveTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (30.0f, 15.0f, { 3.0f, 3.0f }, { 30.0f, 4.0f });
        return *t;
    }

    const LKTable& negativeTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (30.0f, 15.0f, { 15.0f, 15.0f }, { 30.0f, 21.0f });
        return *t;
    }
} // namespace

Ch3V1a::Ch3V1a (float sampleRate, bool rawFlag, bool loadOperatingPoint)
    : raw (rawFlag),
      T (1.0 / (double) sampleRate),
      solver (&params_triodek_model::array_params_triodek_struct[1], &table, circuit, "v1a_ch3_dualrectifier_ipsolver"),
      triode (solver, ports, "dualrectifier.v1a.ch3")
{
    // Each table is a function-local static built on first use, so these calls keep that
    // allocation out of process.
    positiveTable();
    negativeTable();
    const auto document = loadOperatingPoint ? AmpStateDocuments::load ("Ch3V1a", sampleRate) : nullptr;
    tree.attach (&triode, &Vsrc, &ParallelAtCathode, &ParallelAtPlate, document.get());
}

float Ch3V1a::shape (double v) noexcept
{
    const float u = (float) v;
    if (! std::signbit (v))
        return (float) lkTableLookup (positiveTable(), (double) u);
    // Matches the negative table's end point {30, 21}: -45 gives -21, while -10 is looked up as 10
    // and negated.
    if (u < -30.0f)
        return -21.0f;
    return (float) -lkTableLookup (negativeTable(), (double) std::abs (u));
}

void Ch3V1a::process (int numSamples, float* samples) noexcept
{
    solver.takeOverTable();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = step (samples[i]);
}

std::unique_ptr<juce::XmlElement> Ch3V1a::createStateDocument() const
{
    return WDFStateWriter::document (tree, triode.name);
}
} // namespace MesaDouble3CH
