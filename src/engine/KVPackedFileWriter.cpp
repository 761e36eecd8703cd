/*
 * Turns float samples into packed records and appends them to one file. makeRecord builds a record
 * in memory, addRecord writes it and returns where it starts, and finish flushes and closes the
 * stream. The first failure is remembered, so later addRecord calls return -1 and finish returns
 * false. No record may be added after finish, which releases the stream.
 */
#include "engine/KVPackedFileWriter.h"
#include "engine/KVPackedFormat.h"

#include <algorithm>
#include <cmath>

juce::MemoryBlock KVPackedFileWriter::makeRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample)
{
    // A trailing partial frame is dropped: 7 floats in stereo make 3 frames.
    const auto frames = static_cast<uint64_t> (interleaved.size() / static_cast<size_t> (std::max (1, channels)));
    juce::MemoryOutputStream out;
    out.write (KVPackedFormat::marker, KVPackedFormat::markerSize);
    out.writeByte (static_cast<char> (channels));
    out.writeByte (static_cast<char> (bytesPerSample));
    out.writeInt64 (static_cast<juce::int64> (frames));
    out.write (KVPackedFormat::tag, KVPackedFormat::tagSize);

    // The PCM goes straight into the block: a library holds some 60 million
    // samples, and a stream call for each byte was a quarter of its writing time.
    const auto numSamples = static_cast<size_t> (frames) * static_cast<size_t> (std::max (0, channels));
    const auto width = static_cast<size_t> (bytesPerSample == 3 ? 3 : 2);
    auto record = out.getMemoryBlock();
    const auto headerBytes = record.getSize();
    record.setSize (headerBytes + numSamples * width);
    auto* bytes = static_cast<unsigned char*> (record.getData()) + headerBytes;

    const double scale = bytesPerSample == 2 ? 32768.0 : 8388608.0;
    // Positive full scale has no exact code: at 16 bits 1.0 is clamped to 32767, while -1.0
    // becomes -32768.
    const double largest = scale - 1.0;
    for (size_t i = 0; i < numSamples; ++i, bytes += width)
    {
        const auto value = static_cast<int32_t> (std::clamp (std::round (static_cast<double> (interleaved[i]) * scale),
                                                             -scale, largest));
        bytes[0] = static_cast<unsigned char> (value & 0xFF);
        bytes[1] = static_cast<unsigned char> ((value >> 8) & 0xFF);
        if (width == 3)
            bytes[2] = static_cast<unsigned char> ((value >> 16) & 0xFF);
    }
    return record;
}

KVPackedFileWriter::KVPackedFileWriter (const juce::File& file)
{
    // A FileOutputStream appends to an existing file, which would put records past the offsets
    // counted from zero here.
    file.deleteFile();
    stream = std::make_unique<juce::FileOutputStream> (file);
    failed = ! stream->openedOk();
}

int64_t KVPackedFileWriter::addRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample)
{
    if (failed)
        return -1;
    const auto record = makeRecord (interleaved, channels, bytesPerSample);
    // The record starts at the size before it is added; size grows only after a successful write.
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
        // Buffered data may fail only when flushed, so the status is read after the flush and
        // before the stream is released.
        failed = failed || stream->getStatus().failed();
        stream.reset();
    }
    return ! failed;
}
