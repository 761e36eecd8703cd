/*
 * Wires the first triode stage's solver, ports and circuit tree together, and can write the tree's
 * state back out as a document.
 */
#include "amp/double/Ch1V1a.h"

#include "amp/double/AmpStateDocuments.h"
#include "amp/double/WDFStateWriter.h"

namespace MesaDouble3CH
{
template <bool Clean>
Ch1V1a<Clean>::Ch1V1a (float sampleRate, bool loadOperatingPoint)
    : T ((double) (1.0f / sampleRate)),
      stackT (1.0 / (double) sampleRate),
      solver (&params_triodek_model::array_params_triodek_struct[1], &table, circuit, "v1a_ch1_dualrectifier_ipsolver"),
      triode (solver, ports, "dualrectifier.v1a.ch1")
{
    const auto document = loadOperatingPoint ? AmpStateDocuments::load (documentKey(), sampleRate) : nullptr;
    // The tree only borrows the document, which is destroyed when this constructor returns. It is
    // null when loading is switched off or fails.
    tree.attach (&triode, &Vsrc, &ParallelAtCathode, &ParallelOfVdd, document.get());
}

template <bool Clean>
std::unique_ptr<juce::XmlElement> Ch1V1a<Clean>::createStateDocument() const
{
    return WDFStateWriter::document (tree, triode.name);
}

template class Ch1V1a<true>;
template class Ch1V1a<false>;
} // namespace MesaDouble3CH
