// What a disk voice's fill costs per frame for a take recorded at 16 and at
// 24 bits: the conversion of one disk buffer of PCM to float alone, and the
// whole read of a buffer (the read from the file, which the page cache holds,
// and the conversion).

#include "engine/KVDBFile.h"
#include "engine/KVPackedFileWriter.h"
#include "engine/KVPackedFormat.h"
#include "engine/KVPackedWavFile.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int bufferFrames = 8192;      // one disk voice's buffer
constexpr int takeFrames = 1 << 20;

/** A plucked-string-like mono take: a decaying tone over the whole range of the record. */
std::vector<float> takeSamples()
{
    std::vector<float> samples (takeFrames);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.9f * std::exp (-3.0f * (float) i / takeFrames) * std::sin (0.0571f * (float) i);
    return samples;
}

// Arguments: bits per sample (16, 24).
void BM_ConvertPcm (benchmark::State& state)
{
    const int bytesPerSample = (int) state.range (0) / 8;
    const auto record = KVPackedFileWriter::makeRecord (takeSamples(), 1, bytesPerSample);
    const auto* pcm = static_cast<const unsigned char*> (record.getData()) + KVPackedFormat::headerSize;
    std::vector<float> dest (bufferFrames);
    size_t at = 0;
    for (auto _ : state)
    {
        KVPackedWavFile::convert (pcm + at * (size_t) bytesPerSample, dest.data(), bufferFrames, bytesPerSample == 2);
        benchmark::DoNotOptimize (dest.data());
        benchmark::ClobberMemory();
        at = (at + bufferFrames) % (takeFrames - bufferFrames);
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * bufferFrames);   // frames per second
}
BENCHMARK (BM_ConvertPcm)->ArgName ("bits")->Arg (16)->Arg (24);

/** One take in a temporary packed file of its own. */
struct PackedTake
{
    explicit PackedTake (int bytesPerSample) : file (juce::File::createTempFile (".kvp"))
    {
        {
            KVPackedFileWriter writer (file);
            writer.addRecord (takeSamples(), 1, bytesPerSample);
            writer.finish();
        }
        reader = KVPackedWavFile (std::make_shared<KVDBFile> ("Bench", file.getFileName().toStdString(),
                                                              file.getFullPathName().toStdString()));
        reader.readHeader (0, 0);
        reader.dbFile->open();
    }

    ~PackedTake()
    {
        reader.dbFile->close();
        file.deleteFile();
    }

    juce::File file;
    KVPackedWavFile reader;
};

// Arguments: bits per sample (16, 24).
void BM_ReadDiskBuffer (benchmark::State& state)
{
    PackedTake take ((int) state.range (0) / 8);
    std::vector<float> dest (bufferFrames);
    uint64_t at = 0;
    for (auto _ : state)
    {
        at = take.reader.readFrames (dest.data(), at, bufferFrames, 0, 0, 0, false);
        if (at + bufferFrames > take.reader.numFrames)
            at = 0;
        benchmark::DoNotOptimize (dest.data());
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * bufferFrames);   // frames per second
}
BENCHMARK (BM_ReadDiskBuffer)->ArgName ("bits")->Arg (16)->Arg (24);
} // namespace
