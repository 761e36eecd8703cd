#pragma once

#include <cstddef>
#include <cstdint>

/** The layout of one take's record in a packed sample file. Writer and
    reader share these values; change them together or not at all.

    Record, at the take's byte offset in the packed file, little-endian:
        0   18  marker            "KORVANE-PACKED-WAV" (ASCII, no terminator)
        18  1   channel count     1 or 2
        19  1   bytes per sample  2 (16-bit) or 3 (24-bit)
        20  8   frame count       unsigned
        28  4   record tag        "KVRC"
        32  ... interleaved signed PCM frames

    The reader compares bytes 0..15 and 2..17 of the marker as two 16-byte
    blocks, so a record shifted by one or two bytes is rejected. */
namespace KVPackedFormat
{
    constexpr size_t markerSize = 18;
    constexpr char marker[markerSize + 1] = "KORVANE-PACKED-WAV";

    constexpr size_t tagSize = 4;
    constexpr char tag[tagSize + 1] = "KVRC";

    constexpr size_t channelsOffset = 18;
    constexpr size_t bytesPerSampleOffset = 19;
    constexpr size_t frameCountOffset = 20;
    constexpr size_t tagOffset = 28;
    constexpr size_t headerSize = 32;

    /** Bytes a reader moves in one chunk; divisible by 2, 3, 4 and 6. */
    constexpr int chunkBytes = 262272;

    /** Frames of the crossfade at the loop end (10 ms at 44.1 kHz). */
    constexpr int loopCrossfadeFrames = 441;

    constexpr float sampleRate = 44100.0f;
}
