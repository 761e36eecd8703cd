#include "amp/graph/AmpCabinet.h"

#include "BinaryDataCab.h"

#include <algorithm>

const juce::StringArray AmpCabinet::cabTypeStrings_ { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A",
                                                      "4x12-60B", "4x12-Ro", "4x12-Ri" };
const juce::StringArray AmpCabinet::micTypeStrings_ { "Dyn57", "Dyn421", "Con87", "Con414",
                                                      "Con414s", "Dyn609", "Rib121", "Rib160" };

namespace
{
    // Make-up levels in dB: 9 everywhere except the 2x12-65T (6), the
    // 2x12-120 with Dyn57, Dyn609 or Rib160 (10) and the 4x12-Ro with Dyn57 (6).
    float makeUpLevel (int cab, int mic)
    {
        if (cab == 1)
            return 6.0f;
        if (cab == 2 && (mic == 0 || mic == 5 || mic == 7))
            return 10.0f;
        if (cab == 5 && mic == 0)
            return 6.0f;
        return 9.0f;
    }
}

const std::vector<CabinetImpulseResponse>& AmpCabinet::table()
{
    static const std::vector<CabinetImpulseResponse> entries = [] {
        std::vector<CabinetImpulseResponse> list;
        for (int cab = 0; cab < numCabinets; ++cab)
            for (int mic = 0; mic < numMicrophones; ++mic)
            {
                const auto name = juce::String::formatted ("cab%02d_wav", cab * numMicrophones + mic);
                int size = 0;
                const char* data = BinaryDataCab::getNamedResource (name.toRawUTF8(), size);
                list.push_back ({ data, size, makeUpLevel (cab, mic), ConvolutionProcessor::scaledImage (data, size) });
            }
        return list;
    }();
    return entries;
}

CabinetBody::CabinetBody() : convolver (std::make_unique<ConvolutionProcessor> (512)) {}

void CabinetBody::setSampleRate (float fs)
{
    if ((double) fs == spec.sampleRate)
        return;
    spec.sampleRate = fs;
    // The preparation takes every response still queued and rebuilds the
    // engine from the newest at the new rate: the first block after a rate
    // change convolves with it on every run. (Queueing it once more only
    // built it again at the old rate first.)
    convolver->prepare (spec);
    convolver->setChunkSize ((int) spec.maximumBlockSize);
}

AmpCabinet::AmpCabinet()
{
    // The preparation installs the response the cabinet starts with: its
    // first block convolves with it, with no other one built before it.
    currentIndex = std::min (cabType * numMicrophones + micType, (int) table().size() - 1);
    const auto& initial = table()[(size_t) currentIndex.load()];
    convolver->load (initial.played.getData(), (int) initial.played.getSize());
    convolver->prepare (spec);
}

void AmpCabinet::select (int entry)
{
    entry = std::clamp (entry, 0, (int) table().size() - 1);
    if (entry == currentIndex.load())
        return;
    currentIndex = entry;
    const auto& e = table()[(size_t) entry];
    convolver->load (e.played.getData(), (int) e.played.getSize());
}

void AmpCabinet::setCabType (int cab)
{
    cabType = std::clamp (cab, 0, numCabinets - 1);
    select (cabType * numMicrophones + micType);
}

void AmpCabinet::setMicType (int mic)
{
    micType = std::clamp (mic, 0, numMicrophones - 1);
    select (cabType * numMicrophones + micType);
}

void AmpCabinet::setCabMicType (int cab, int mic)
{
    micType = std::clamp (mic, 0, numMicrophones - 1);
    cabType = std::clamp (cab, 0, numCabinets - 1);
    select (cabType * numMicrophones + micType);
}
