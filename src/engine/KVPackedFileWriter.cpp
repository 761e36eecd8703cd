#include "engine/KVPackedFileWriter.h"
#include "engine/KVPackedFormat.h"

#include <algorithm>
#include <cmath>

juce::MemoryBlock KVPackedFileWriter::makeRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample)
{
    const auto frames = static_cast<uint64_t> (interleaved.size() / static_cast<size_t> (std::max (1, channels)));
    juce::MemoryOutputStream out;
    out.write (KVPackedFormat::marker, KVPackedFormat::markerSize);
    out.writeByte (static_cast<char> (channels));
    out.writeByte (static_cast<char> (bytesPerSample));
    out.writeInt64 (static_cast<juce::int64> (frames));
    out.write (KVPackedFormat::tag, KVPackedFormat::tagSize);

    const double scale = bytesPerSample == 2 ? 32768.0 : 8388608.0;
    const double largest = scale - 1.0;
    for (size_t i = 0; i < frames * static_cast<uint64_t> (channels); ++i)
    {
        const auto value = static_cast<int32_t> (std::clamp (std::round (static_cast<double> (interleaved[i]) * scale),
                                                             -scale, largest));
        out.writeByte (static_cast<char> (value & 0xFF));
        out.writeByte (static_cast<char> ((value >> 8) & 0xFF));
        if (bytesPerSample == 3)
            out.writeByte (static_cast<char> ((value >> 16) & 0xFF));
    }
    return out.getMemoryBlock();
}

KVPackedFileWriter::KVPackedFileWriter (const juce::File& file)
{
    file.deleteFile();
    stream = std::make_unique<juce::FileOutputStream> (file);
    failed = ! stream->openedOk();
}

int64_t KVPackedFileWriter::addRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample)
{
    if (failed)
        return -1;
    const auto record = makeRecord (interleaved, channels, bytesPerSample);
    const int64_t offset = size;
    if (! stream->write (record.getData(), record.getSize()))
    {
        failed = true;
        return -1;
    }
    size += static_cast<int64_t> (record.getSize());
    return offset;
}

bool KVPackedFileWriter::finish()
{
    if (stream != nullptr)
    {
        stream->flush();
        failed = failed || stream->getStatus().failed();
        stream.reset();
    }
    return ! failed;
}
