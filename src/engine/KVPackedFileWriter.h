#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** Writes packed sample files: records of interleaved PCM one after the
    other, each with the header of KVPackedFormat.h. Used by the library
    generator and by tests that build small databases. */
class KVPackedFileWriter
{
public:
    /** The record's bytes: header and PCM. Samples are clipped to [-1, 1). */
    static juce::MemoryBlock makeRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample);

    /** Starts an empty file (replacing one that is there). */
    explicit KVPackedFileWriter (const juce::File& file);

    /** Appends a record; returns its byte offset, or -1 when writing failed. */
    int64_t addRecord (const std::vector<float>& interleaved, int channels, int bytesPerSample);

    /** Flushes; false when any write failed. */
    bool finish();

    int64_t getSize() const { return size; }

private:
    std::unique_ptr<juce::FileOutputStream> stream;
    int64_t size = 0;
    bool failed = false;
};
