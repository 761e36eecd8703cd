/*
 * Builds the second triode stage for either load network, attaching source, cathode and plate
 * ports to one solver tree.
 */
#include "amp/double/Ch1V2aStage.h"

#include "amp/double/AmpStateDocuments.h"
#include "amp/double/WDFStateWriter.h"

namespace MesaDouble3CH
{
template <typename LoadNet, bool Clean>
Ch1V2aStage<LoadNet, Clean>::Ch1V2aStage (float sampleRate, bool loadOperatingPoint)
    : T ((double) (1.0f / sampleRate)),
      solver (&params_triodek_model::array_params_triodek_struct[1], &table, circuit, "v2a_ch1_dualrectifier_ipsolver"),
      triode (solver, ports, "dualrectifier.v2a.ch1")
{
    const auto document = loadOperatingPoint ? AmpStateDocuments::load (documentKey(), sampleRate) : nullptr;
    // The document may be null, and it lives only until the constructor ends.
    tree.attach (&triode, &Vsrc, &pk, &pp, document.get());
}

template <typename LoadNet, bool Clean>
std::unique_ptr<juce::XmlElement> Ch1V2aStage<LoadNet, Clean>::createStateDocument() const
{
    return WDFStateWriter::document (tree, triode.name);
}

// These instantiations match the header's extern declarations; another load variant needs both.
template class Ch1V2aStage<Ch1V2aClnLoad, true>;
template class Ch1V2aStage<Ch1V2aPshLoad, false>;
} // namespace MesaDouble3CH
