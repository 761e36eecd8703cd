#include "engine/KVPackedWavFile.h"
#include "engine/KVPackedFormat.h"
#include "engine/KVPcmConverter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
/** The read buffer of the calling thread, allocated on its first read
    (the loading thread or the disk-streaming thread, never the audio thread). */
struct ReadScratch
{
    std::vector<unsigned char> bytes = std::vector<unsigned char> (KVPackedFormat::chunkBytes);
};

ReadScratch& scratch()
{
    thread_local ReadScratch buffers;
    return buffers;
}

/** pread that repeats after a signal; -1 on error, else the bytes read (0 at the end). */
long long readAt (int fd, void* dest, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = ::pread (fd, static_cast<char*> (dest) + done, size - done,
                                static_cast<off_t> (offset + done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<long long> (done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t> (n);
    }
    return static_cast<long long> (done);
}

uint64_t readLE64 (const unsigned char* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}
} // namespace

int KVPackedWavFile::chunkFramesFor (int frameBytes)
{
    return frameBytes > 0 ? KVPackedFormat::chunkBytes / frameBytes : 0;
}

void KVPackedWavFile::convert (const unsigned char* bytes, float* dest, size_t numSamples, bool sixteenBit)
{
    KVPcmConverter::convert (bytes, dest, numSamples, sixteenBit);
}

bool KVPackedWavFile::readHeader (uint64_t offset, uint64_t cueOffset)
{
    if (dbFile == nullptr)
        return false;

    dbFile->open();
    if (dbFile->fd < 0)
        return false;

    recordOffset = offset;
    position = 0;

    unsigned char header[KVPackedFormat::headerSize] {};
    const auto fileSize = dbFile->getFileSize();
    if (fileSize < 0 || offset > static_cast<uint64_t> (fileSize)
        || static_cast<uint64_t> (fileSize) - offset < KVPackedFormat::headerSize
        || readAt (dbFile->fd, header, sizeof (header), offset) != static_cast<long long> (sizeof (header)))
        return false;

    if (std::memcmp (header, KVPackedFormat::marker, 16) != 0 || std::memcmp (header + 2, KVPackedFormat::marker + 2, 16) != 0)
        return false;

    const int numChannels = header[KVPackedFormat::channelsOffset];
    const int bytesPerSample = header[KVPackedFormat::bytesPerSampleOffset];
    if ((numChannels != 1 && numChannels != 2) || (bytesPerSample != 2 && bytesPerSample != 3))
        return false;

    const uint64_t frameCount = readLE64 (header + KVPackedFormat::frameCountOffset);
    if (frameCount == 0 || frameCount < cueOffset)
        return false;

    if (std::memcmp (header + KVPackedFormat::tagOffset, KVPackedFormat::tag, KVPackedFormat::tagSize) != 0)
        return false;

    // The record's audio must lie within the file: a hostile frame count must
    // not make the loader allocate or read beyond what is there.
    const uint64_t frameBytes = static_cast<uint64_t> (numChannels * bytesPerSample);
    const uint64_t available = static_cast<uint64_t> (fileSize) - offset - KVPackedFormat::headerSize;
    if (frameCount > available / frameBytes)
        return false;

    channels = numChannels;
    is16Bit = bytesPerSample == 2 ? 1 : 0;
    bytesPerFrame = static_cast<int> (frameBytes);
    skipFrames = cueOffset;
    numFrames = frameCount - cueOffset;
    dataOffset = KVPackedFormat::headerSize + cueOffset * frameBytes;
    maxChunkFrames = chunkFramesFor (bytesPerFrame);
    sampleRate = KVPackedFormat::sampleRate;
    isValid = true;
    dbFile->close();
    return true;
}

uint64_t KVPackedWavFile::readPlain (float* dest, uint64_t start, uint64_t count)
{
    if (dbFile == nullptr || dbFile->fd < 0 || bytesPerFrame <= 0)
    {
        std::fill (dest, dest + count * static_cast<uint64_t> (channels), 0.0f);
        return 0;
    }

    auto& buffers = scratch();
    uint64_t framesDone = 0, framesWritten = 0;
    while (framesDone < count)
    {
        const auto chunk = std::min<uint64_t> (count - framesDone, static_cast<uint64_t> (maxChunkFrames));
        const size_t chunkBytes = static_cast<size_t> (chunk) * static_cast<size_t> (bytesPerFrame);
        const auto got = readAt (dbFile->fd, buffers.bytes.data(), chunkBytes,
                                 recordOffset + dataOffset + (start + framesDone) * static_cast<uint64_t> (bytesPerFrame));
        if (got < 0)
            break;

        // Samples of a short chunk that were not read convert as zeros.
        if (static_cast<size_t> (got) < chunkBytes)
            std::fill (buffers.bytes.begin() + static_cast<long> (got), buffers.bytes.begin() + static_cast<long> (chunkBytes), 0);
        const auto framesRead = static_cast<uint64_t> (got) / static_cast<uint64_t> (bytesPerFrame);
        convert (buffers.bytes.data(), dest + framesDone * static_cast<uint64_t> (channels),
                 static_cast<size_t> (chunk) * static_cast<size_t> (channels), is16Bit != 0);
        framesWritten = framesDone + chunk;
        framesDone += framesRead;
        if (framesRead < chunk)
            break;
    }
    // What could not be read is silence, whatever dest held before.
    std::fill (dest + framesWritten * static_cast<uint64_t> (channels), dest + count * static_cast<uint64_t> (channels), 0.0f);
    return framesDone;
}

void KVPackedWavFile::crossfadeLoopEnd (float* dest, uint64_t start, uint64_t end, int64_t loopStart, int64_t loopEnd)
{
    // The audio leading into the loop start fades in while the loop's end fades
    // out, so the jump back to loopStart is seamless. A loop that starts fewer
    // than the crossfade length into the take fades over what there is.
    const int64_t fadeLength = std::min<int64_t> (KVPackedFormat::loopCrossfadeFrames, loopStart);
    if (fadeLength <= 0)
        return;

    float pre[KVPackedFormat::loopCrossfadeFrames * 2];
    std::fill (std::begin (pre), std::end (pre), 0.0f);
    readPlain (pre, static_cast<uint64_t> (loopStart - fadeLength), static_cast<uint64_t> (fadeLength));

    const int64_t fadeStart = loopEnd - fadeLength;
    const int64_t first = std::max<int64_t> (static_cast<int64_t> (start), fadeStart);
    const int64_t last = std::min<int64_t> (static_cast<int64_t> (end), loopEnd);
    for (int64_t f = first; f < last; ++f)
    {
        const auto j = f - fadeStart;
        const float in = static_cast<float> (j) / static_cast<float> (fadeLength);
        const float out = static_cast<float> (fadeLength - j) / static_cast<float> (fadeLength);
        float* frame = dest + (f - static_cast<int64_t> (start)) * channels;
        for (int c = 0; c < channels; ++c)
            frame[c] = pre[j * channels + c] * in + frame[c] * out;
    }
}

uint64_t KVPackedWavFile::readFrames (float* dest, uint64_t start, uint64_t count, int useLoop,
                                      int64_t loopStart, int64_t loopEnd, bool loopFlag)
{
    if (start >= numFrames)
        return start;

    position = start;
    const bool loopActive = useLoop != 0 && (useLoop != 1 || loopFlag);
    const bool loopUsable = loopStart >= 0 && loopStart < loopEnd && static_cast<uint64_t> (loopEnd) <= numFrames;

    // Wrapping read. A start at or beyond the loop end has nothing before the
    // wrap; it reads plainly instead, so it never writes beyond count. A loop
    // shorter than the read wraps as often as it takes to fill count frames.
    if (loopActive && loopUsable && start < static_cast<uint64_t> (loopEnd) && start + count > static_cast<uint64_t> (loopEnd))
    {
        uint64_t done = 0, pos = start, framesRead = 0;
        while (done < count)
        {
            const uint64_t part = std::min<uint64_t> (count - done, static_cast<uint64_t> (loopEnd) - pos);
            float* part_dest = dest + done * static_cast<uint64_t> (channels);
            framesRead += readPlain (part_dest, pos, part);
            done += part;
            // Every part fades what it holds of the loop's end, also the last
            // one that stops inside the fade: the next read goes on faded, and
            // an unfaded stretch before it would be a step at the buffer switch.
            crossfadeLoopEnd (part_dest, pos, pos + part, loopStart, loopEnd);
            pos = pos + part == static_cast<uint64_t> (loopEnd) ? static_cast<uint64_t> (loopStart) : pos + part;
        }
        position = pos;
        // Nothing read at all (the file is gone): report no progress.
        return framesRead == 0 ? start : pos;
    }

    const uint64_t wanted = std::min<uint64_t> (count, numFrames - start);
    const uint64_t end = start + readPlain (dest, start, wanted);

    const int64_t fadeLength = std::min<int64_t> (KVPackedFormat::loopCrossfadeFrames, loopStart);
    if (useLoop == 1 && loopFlag && loopUsable && static_cast<int64_t> (end) > loopEnd - fadeLength
        && static_cast<int64_t> (start) < loopEnd)
    {
        crossfadeLoopEnd (dest, start, end, loopStart, loopEnd);
        return static_cast<int64_t> (end) == loopEnd ? static_cast<uint64_t> (loopStart) : end;
    }
    return end;
}
