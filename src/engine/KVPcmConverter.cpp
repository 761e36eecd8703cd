#include "engine/KVPcmConverter.h"

#include <cstdint>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    #define KGRT_PCM_X86 1
    #include <cpuid.h>
    #include <emmintrin.h>
    #include <tmmintrin.h>
#else
    #define KGRT_PCM_X86 0
#endif

namespace
{
void unpack24Portable (const unsigned char* bytes, float* dest, size_t numSamples)
{
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto* p = bytes + 3 * i;
        const auto word = static_cast<int32_t> ((static_cast<uint32_t> (p[0]) << 8) | (static_cast<uint32_t> (p[1]) << 16)
                                                | (static_cast<uint32_t> (p[2]) << 24));
        dest[i] = static_cast<float> (word) * KVPcmConverter::norm24;
    }
}

#if KGRT_PCM_X86
/** The vector loops load 16 bytes at the start of every four samples (12
    bytes), so a step of eight samples reads 28 bytes: it runs only while ten
    samples (30 bytes) are left, and the portable loop converts the rest. */
constexpr size_t samplesAfterStep = 10;

/** Four 24-bit samples from the first 12 bytes of x, each in the top three
    bytes of a 32-bit lane. The second pair of samples (bytes 6..11) is moved
    into the upper 64-bit lane; in each 64-bit lane a shift by one byte puts
    the first sample in place and a shift by two bytes the second. */
inline __m128i unpackFourSse2 (__m128i x)
{
    const __m128i pairs = _mm_unpacklo_epi64 (x, _mm_srli_si128 (x, 6));
    const __m128i first = _mm_and_si128 (_mm_slli_epi64 (pairs, 8), _mm_set_epi32 (0, -1, 0, -1));
    const __m128i second = _mm_and_si128 (_mm_slli_epi64 (pairs, 16), _mm_set_epi32 (-256, 0, -256, 0));
    return _mm_or_si128 (first, second);
}

void unpack24Sse2 (const unsigned char* bytes, float* dest, size_t numSamples)
{
    const __m128 scale = _mm_set1_ps (KVPcmConverter::norm24);
    size_t i = 0;
    for (; i + samplesAfterStep <= numSamples; i += 8)
    {
        const auto* p = bytes + 3 * i;
        const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + 12));
        _mm_storeu_ps (dest + i, _mm_mul_ps (_mm_cvtepi32_ps (unpackFourSse2 (a)), scale));
        _mm_storeu_ps (dest + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (unpackFourSse2 (b)), scale));
    }
    unpack24Portable (bytes + 3 * i, dest + i, numSamples - i);
}

__attribute__ ((target ("ssse3"))) void unpack24Ssse3 (const unsigned char* bytes, float* dest, size_t numSamples)
{
    // Lane k takes bytes 3k..3k+2 into its top three bytes and zero below.
    const __m128i spread = _mm_setr_epi8 (-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m128 scale = _mm_set1_ps (KVPcmConverter::norm24);
    size_t i = 0;
    for (; i + samplesAfterStep <= numSamples; i += 8)
    {
        const auto* p = bytes + 3 * i;
        const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + 12));
        _mm_storeu_ps (dest + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_shuffle_epi8 (a, spread)), scale));
        _mm_storeu_ps (dest + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (_mm_shuffle_epi8 (b, spread)), scale));
    }
    unpack24Portable (bytes + 3 * i, dest + i, numSamples - i);
}

bool processorHasSsse3()
{
    #if defined(__SSSE3__)
    return true;
    #else
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
    #endif
}
#endif
} // namespace

void KVPcmConverter::convert (const unsigned char* bytes, float* dest, size_t numSamples, bool sixteenBit)
{
    if (sixteenBit)
        convert16 (bytes, dest, numSamples);
    else
        convert24 (bytes, dest, numSamples, fastest());
}

void KVPcmConverter::convert16 (const unsigned char* bytes, float* dest, size_t numSamples)
{
    // Two bytes a sample: the compiler vectorises this loop for any target.
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto word = static_cast<int16_t> (static_cast<uint16_t> (bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        dest[i] = static_cast<float> (word) * norm16;
    }
}

void KVPcmConverter::convert24 (const unsigned char* bytes, float* dest, size_t numSamples, Unpacker unpacker)
{
#if KGRT_PCM_X86
    if (unpacker == Unpacker::ssse3 && isAvailable (Unpacker::ssse3))
        return unpack24Ssse3 (bytes, dest, numSamples);
    if (unpacker != Unpacker::portable)
        return unpack24Sse2 (bytes, dest, numSamples);
#endif
    unpack24Portable (bytes, dest, numSamples);
}

bool KVPcmConverter::isAvailable (Unpacker unpacker)
{
#if KGRT_PCM_X86
    static const bool hasSsse3 = processorHasSsse3();
    return unpacker != Unpacker::ssse3 || hasSsse3;
#else
    return unpacker == Unpacker::portable;
#endif
}

KVPcmConverter::Unpacker KVPcmConverter::fastest()
{
    if (isAvailable (Unpacker::ssse3))
        return Unpacker::ssse3;
    return isAvailable (Unpacker::sse2) ? Unpacker::sse2 : Unpacker::portable;
}
