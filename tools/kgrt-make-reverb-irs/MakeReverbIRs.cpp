// Writes the reverb's four built-in impulse responses: stereo, 24-bit PCM,
// 44100 Hz WAVE files of fixed frame counts. Everything comes from fixed seeds,
// so every run writes the same bytes.
//
// Each response is a direct sound, a cluster of early reflections whose times
// differ between the channels, and a diffuse tail of independent noise per
// channel. The tail decays exponentially to -60 dB at the response's length,
// and a one-pole low-pass closing over time makes the high frequencies die
// first, as air and walls absorb them in a real room.
//
// Usage: kgrt-make-reverb-irs <output folder>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr double twoPi = 6.283185307179586;

struct Room
{
    const char* fileName;
    int frames;
    double seconds;
    std::uint32_t seed;
    int earlyCount;
    double earlySpanMs;      // the early reflections arrive within this time
    double tailOnsetMs;      // the diffuse tail has built up by this time
};

const Room rooms[] = {
    { "Room.wav",       41895,  0.95, 0x52a1u,  8, 28.0,  20.0 },
    { "SmallHall.wav",  70560,  1.6,  0x53b7u, 10, 45.0,  35.0 },
    { "Hall.wav",       88201,  2.0,  0x48c3u, 12, 62.0,  50.0 },
    { "LargeHall.wav", 185220,  4.2,  0x4cd9u, 14, 95.0,  80.0 },
};

/** A small deterministic generator (xorshift32), uniform in [-1, 1). */
struct Noise
{
    std::uint32_t state;
    explicit Noise (std::uint32_t seed) : state (seed != 0 ? seed : 1u) {}
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return (double) next() / 2147483648.0 - 1.0; }
};

std::vector<double> makeChannel (const Room& room, int channel)
{
    Noise noise (room.seed * 2654435761u + (std::uint32_t) channel * 40503u + 1u);
    std::vector<double> out ((size_t) room.frames, 0.0);
    const double decayPerFrame = std::log (1000.0) / (room.seconds * sampleRate);   // -60 dB at the length

    out[0] = 0.6;   // direct sound

    for (int r = 0; r < room.earlyCount; ++r)
    {
        const double spread = (r + 1.0 + 0.5 * noise.uniform()) / room.earlyCount;
        const int at = 1 + (int) (spread * room.earlySpanMs * 0.001 * sampleRate);
        const double sign = noise.uniform() < 0.0 ? -1.0 : 1.0;
        const double level = 0.45 * std::exp (-1.6 * spread) * (0.7 + 0.3 * std::fabs (noise.uniform()));
        if (at < room.frames)
            out[(size_t) at] += sign * level;
    }

    // The tail's low-pass closes from bright to dark over the response.
    const double brightStart = 0.92, brightEnd = 0.06;
    const int onset = (int) (room.tailOnsetMs * 0.001 * sampleRate);
    const int endFade = (int) (0.02 * sampleRate);
    double lowPassed = 0.0;
    for (int i = 1; i < room.frames; ++i)
    {
        const double t = (double) i / room.frames;
        const double a = brightStart * std::pow (brightEnd / brightStart, t);
        lowPassed += a * (noise.uniform() - lowPassed);
        const double flat = lowPassed * std::sqrt ((2.0 - a) / a);   // same broadband level at any a
        double envelope = 0.22 * std::exp (-decayPerFrame * i);
        if (i < onset)
            envelope *= 0.5 - 0.5 * std::cos (twoPi * 0.5 * i / onset);
        const int left = room.frames - i;
        if (left < endFade)
            envelope *= (double) left / endFade;
        out[(size_t) i] += flat * envelope / std::sqrt (3.0);   // uniform noise has variance 1/3
    }
    return out;
}

void put16 (std::vector<unsigned char>& b, unsigned v) { b.push_back ((unsigned char) v); b.push_back ((unsigned char) (v >> 8)); }
void put32 (std::vector<unsigned char>& b, unsigned v) { put16 (b, v & 0xffff); put16 (b, v >> 16); }
void putTag (std::vector<unsigned char>& b, const char* tag) { b.insert (b.end(), tag, tag + 4); }

bool writeWave (const std::string& path, const std::vector<double>& left, const std::vector<double>& right)
{
    const unsigned frames = (unsigned) left.size();
    const unsigned dataBytes = frames * 6;
    std::vector<unsigned char> b;
    b.reserve (dataBytes + 44);
    putTag (b, "RIFF");
    put32 (b, 36 + dataBytes);
    putTag (b, "WAVE");
    putTag (b, "fmt ");
    put32 (b, 16);
    put16 (b, 1);                 // PCM
    put16 (b, 2);                 // channels
    put32 (b, sampleRate);
    put32 (b, sampleRate * 6);    // bytes per second
    put16 (b, 6);                 // block align
    put16 (b, 24);                // bits
    putTag (b, "data");
    put32 (b, dataBytes);
    for (unsigned i = 0; i < frames; ++i)
        for (double v : { left[i], right[i] })
        {
            const double clipped = std::fmax (-1.0, std::fmin (1.0, v));
            const long q = std::lround (clipped * 8388607.0);
            const unsigned u = (unsigned) q;
            b.push_back ((unsigned char) u);
            b.push_back ((unsigned char) (u >> 8));
            b.push_back ((unsigned char) (u >> 16));
        }

    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (b.data(), 1, b.size(), f) == b.size();
    return std::fclose (f) == 0 && ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kgrt-make-reverb-irs <output folder>\n");
        return 2;
    }
    for (const auto& room : rooms)
    {
        auto left = makeChannel (room, 0);
        auto right = makeChannel (room, 1);
        double peak = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
            peak = std::fmax (peak, std::fmax (std::fabs (left[i]), std::fabs (right[i])));
        const double scale = 0.7 / peak;
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] *= scale;
            right[i] *= scale;
        }
        const std::string path = std::string (argv[1]) + "/" + room.fileName;
        if (! writeWave (path, left, right))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
