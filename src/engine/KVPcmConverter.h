#pragma once

#include <cstddef>

/** Converts interleaved little-endian PCM of the packed sample files to float:
    16-bit samples as value x 2^-15, 24-bit samples placed in the top three
    bytes of a signed 32-bit word x 2^-31. Both are exact, so every way of
    unpacking gives the same floats to the bit.

    24-bit samples are three bytes apart, which a compiler does not vectorise
    on its own. They are unpacked four at a time with byte shuffles where the
    processor has them (SSSE3, checked at run time, as the build targets any
    x86-64), with SSE2 shifts on any other x86-64, and a byte at a time on
    other processors and for the last few samples of a run. */
class KVPcmConverter
{
public:
    /** The ways of unpacking 24-bit samples. */
    enum class Unpacker
    {
        portable,   // a byte at a time: any processor
        sse2,       // 64-bit lane shifts: any x86-64
        ssse3       // byte shuffles: x86-64 processors that have SSSE3
    };

    /** Converts numSamples samples with the fastest unpacker the processor has. */
    static void convert (const unsigned char* bytes, float* dest, size_t numSamples, bool sixteenBit);

    static void convert16 (const unsigned char* bytes, float* dest, size_t numSamples);
    static void convert24 (const unsigned char* bytes, float* dest, size_t numSamples, Unpacker unpacker);

    /** True when this build on this processor can run the unpacker. */
    static bool isAvailable (Unpacker unpacker);

    /** The fastest available unpacker, found once. */
    static Unpacker fastest();

    static constexpr float norm16 = 1.0f / 32768.0f;
    static constexpr float norm24 = 1.0f / 2147483648.0f;
};
