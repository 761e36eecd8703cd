#pragma once

#include "engine/KVDBFile.h"

#include <cstdint>
#include <memory>

/** Reads the frames of one take's record in a packed sample file as float
    (layout in KVPackedFormat.h).

    Only one thread reads a given take at a time: the loading thread while it
    preloads, otherwise the disk-streaming thread. Each reading thread has its
    own conversion buffers, and reads go through pread, so readers of
    different takes of one file do not disturb each other. */
class KVPackedWavFile
{
public:
    KVPackedWavFile() = default;
    explicit KVPackedWavFile (std::shared_ptr<KVDBFile> file) : dbFile (std::move (file)) {}

    /** Reads and checks the record header at offset. The record must lie
        within the file; cueOffset frames at its head are not part of the take.
        Opens the file for the check and closes it again after a success. */
    bool readHeader (uint64_t offset, uint64_t cueOffset);

    /** Writes up to count frames of the take from frame start into dest and
        returns the frame position after them (after a wrap, a position after
        loopStart). Frames of the take the file cannot give are written as
        silence; dest past the take's end is left as it is. See the loop
        rules in the source. */
    uint64_t readFrames (float* dest, uint64_t start, uint64_t count, int useLoop,
                         int64_t loopStart, int64_t loopEnd, bool loopFlag);

    /** Frames that fit one chunk of the conversion buffer. */
    static int chunkFramesFor (int bytesPerFrame);

    /** Converts interleaved little-endian PCM to float: 16-bit as value x 2^-15,
        24-bit placed in the top three bytes of a 32-bit word x 2^-31
        (KVPcmConverter, with the fastest unpacking the processor has). */
    static void convert (const unsigned char* bytes, float* dest, size_t numSamples, bool sixteenBit);

    uint64_t recordOffset = 0;
    int channels = 0;
    uint64_t numFrames = 0;
    bool isValid = false;
    float sampleRate = 44100.0f;
    std::shared_ptr<KVDBFile> dbFile;
    uint64_t skipFrames = 0;
    uint64_t dataOffset = 0;
    int bytesPerFrame = 0;
    uint64_t position = 0;
    int is16Bit = 0;
    int maxChunkFrames = 0;

private:
    /** Reads frames [start, start + count) of the take into dest in chunks;
        returns the frames read. Unread samples of a short chunk are zeros. */
    uint64_t readPlain (float* dest, uint64_t start, uint64_t count);

    /** Mixes the frames before loopStart into the loop's last frames. */
    void crossfadeLoopEnd (float* dest, uint64_t start, uint64_t end, int64_t loopStart, int64_t loopEnd);
};
