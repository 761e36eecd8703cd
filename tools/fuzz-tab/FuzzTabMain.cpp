// libFuzzer entry: one input is one tab file, read by the product's loader.
// A refused file is the expected outcome for nearly every input; a crash,
// sanitizer report, hang or runaway allocation is the fault being hunted.

#include "tab/KVTabFileLoader.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The loader picks the GPX reader by the extension and the Guitar Pro 3,
    // 4 and 5 readers by the version text, so one Guitar Pro name serves all three.
    const bool container = size >= 3 && std::memcmp (data, "BCF", 3) == 0;
    std::vector<uint8_t> bytes (data, data + size);
    juce::String error;
    KVTabFileLoader::readData (std::move (bytes), container ? "x.gpx" : "x.gp5", false, &error);
    return 0;
}
