// Writes the operating points of the double head's triode stages: each stage
// is built at each document rate with its tree at rest, run with a silent
// grid until every wave has stopped moving, and its waves are written in the
// state-document form. Deterministic: the same build writes the same bytes.
//
// Usage: kgrt-make-amp-states <output folder>

#include "amp/double/AmpStateDocuments.h"
#include "amp/double/Ch1V1a.h"
#include "amp/double/Ch1V2aStage.h"
#include "amp/double/Ch3V1a.h"
#include "amp/double/Ch3V2a.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
    constexpr double settleSeconds = 8.0;

    juce::String documentText (const juce::XmlElement& root)
    {
        juce::XmlElement::TextFormat format;
        format.customHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        format.newLineChars = "\n";
        format.lineWrapLength = 100000;
        return root.toString (format);
    }

    // Channel 1's documents end their lines with CR LF, the others with LF.
    template <typename Stage, typename Make>
    bool writeStage (const juce::File& folder, const juce::String& stageName, Make make, const char* newLine = "\n")
    {
        for (int k = 0; k < 4; ++k)
        {
            const float rate = AmpStateDocuments::documentRates[k];
            auto owned = make (rate);
            Stage& stage = *owned;
            const int samples = (int) (settleSeconds * rate);
            for (int i = 0; i < samples; ++i)
                stage.tick (0.0);
            const auto key = AmpStateDocuments::rateKey (rate);
            const auto file = folder.getChildFile ("ampstate_" + stageName + "_" + key + ".xml");
            if (! file.replaceWithText (documentText (*stage.createStateDocument()), false, false, newLine))
            {
                std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                return false;
            }
        }
        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kgrt-make-amp-states <output folder>\n");
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    using namespace MesaDouble3CH;
    const char* crlf = "\r\n";
    const bool written =
        writeStage<Ch1V1aCln> (folder, "Ch1V1aCln", [] (float rate) { return std::make_unique<Ch1V1aCln> (rate, false); }, crlf)
        && writeStage<Ch1V1aPsh> (folder, "Ch1V1aPsh", [] (float rate) { return std::make_unique<Ch1V1aPsh> (rate, false); }, crlf)
        && writeStage<Ch1V2aCln> (folder, "Ch1V2aCln", [] (float rate) { return std::make_unique<Ch1V2aCln> (rate, false); }, crlf)
        && writeStage<Ch1V2aPsh> (folder, "Ch1V2aPsh", [] (float rate) { return std::make_unique<Ch1V2aPsh> (rate, false); }, crlf)
        && writeStage<Ch3V1a> (folder, "Ch3V1a", [] (float rate) { return std::make_unique<Ch3V1a> (rate, false, false); })
        && writeStage<Ch3V2a> (folder, "Ch3V2a", [] (float rate) { return std::make_unique<Ch3V2a> (rate, false); });
    if (! written)
        return 1;
    return 0;
}
