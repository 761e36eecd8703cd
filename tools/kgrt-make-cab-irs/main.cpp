// Writes the cabinet-and-microphone impulse responses and the stereo room
// response the amplifier convolves with: 7 cabinets x 8 microphones (mono,
// 24-bit, 44.1 kHz, 2205 frames; 2866 for the 2x12-120 with the Con414s) as
// cabNN.wav with NN = cabinet x 8 + microphone, and room.wav (stereo, 24-bit,
// 44.1 kHz, 22050 frames). Everything is computed from fixed settings and
// fixed seeds, so every run writes the same bytes.
//
// Each cabinet response is an impulse shaped by the speaker's cone resonance,
// its breakup peaks and its high-frequency roll-off, a reflection from the
// cabinet, and the microphone's colour (proximity bass, presence peaks,
// ribbon darkness). The room response is a decaying diffuse field with early
// reflections, heard through a speaker as well: a room microphone picks up
// the cabinet, not the amplifier's bare output.
//
// usage: kgrt-make-cab-irs OUTPUT_FOLDER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double tick (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }

    // Cookbook designs: 0 peak, 1 low shelf, 2 high shelf, 3 low-pass, 4 high-pass.
    static Biquad make (int type, double f, double q, double gainDb)
    {
        const double w = 2 * pi * f / sampleRate, c = std::cos (w), s = std::sin (w);
        const double A = std::pow (10.0, gainDb / 40), alpha = s / (2 * q), beta = 2 * std::sqrt (A) * alpha;
        double B0, B1, B2, A0, A1, A2;
        switch (type)
        {
            case 0: B0 = 1 + alpha * A; B1 = -2 * c; B2 = 1 - alpha * A; A0 = 1 + alpha / A; A1 = -2 * c; A2 = 1 - alpha / A; break;
            case 1: B0 = A * ((A + 1) - (A - 1) * c + beta); B1 = 2 * A * ((A - 1) - (A + 1) * c); B2 = A * ((A + 1) - (A - 1) * c - beta);
                    A0 = (A + 1) + (A - 1) * c + beta; A1 = -2 * ((A - 1) + (A + 1) * c); A2 = (A + 1) + (A - 1) * c - beta; break;
            case 2: B0 = A * ((A + 1) + (A - 1) * c + beta); B1 = -2 * A * ((A - 1) + (A + 1) * c); B2 = A * ((A + 1) + (A - 1) * c - beta);
                    A0 = (A + 1) - (A - 1) * c + beta; A1 = 2 * ((A - 1) - (A + 1) * c); A2 = (A + 1) - (A - 1) * c - beta; break;
            case 3: B0 = (1 - c) / 2; B1 = 1 - c; B2 = (1 - c) / 2; A0 = 1 + alpha; A1 = -2 * c; A2 = 1 - alpha; break;
            default: B0 = (1 + c) / 2; B1 = -(1 + c); B2 = (1 + c) / 2; A0 = 1 + alpha; A1 = -2 * c; A2 = 1 - alpha; break;
        }
        Biquad b;
        b.b0 = B0 / A0; b.b1 = B1 / A0; b.b2 = B2 / A0; b.a1 = A1 / A0; b.a2 = A2 / A0;
        return b;
    }
};

enum { PK = 0, LS = 1, HS = 2, LP = 3, HP = 4 };

struct Band { int type; double f, q, gainDb; };

struct Cabinet
{
    const char* name;
    std::vector<Band> bands;
    double reflectionMs, reflectionGain;
};

struct Microphone
{
    const char* name;
    std::vector<Band> bands;
    double distanceMs;
};

// Deterministic generator (64-bit LCG, Knuth's constants).
struct Lcg
{
    uint64_t state;
    double next() { state = state * 6364136223846793005ULL + 1442695040888963407ULL; return (double) (state >> 11) / 9007199254740992.0; }
};

const std::vector<Cabinet>& cabinets()
{
    static const std::vector<Cabinet> list = {
        { "1x12-57D", { { HP, 75, 0.7, 0 }, { PK, 110, 1.4, 5 }, { PK, 2200, 2.0, 4 }, { LP, 5500, 0.8, 0 }, { LP, 6500, 0.7, 0 } }, 0.9, 0.35 },
        { "2x12-65T", { { HP, 65, 0.7, 0 }, { PK, 95, 1.3, 4 }, { PK, 3000, 1.8, 3 }, { LP, 6500, 0.8, 0 }, { LP, 7500, 0.7, 0 } }, 1.2, 0.25 },
        { "2x12-120", { { HP, 60, 0.7, 0 }, { PK, 85, 1.2, 4 }, { PK, 1600, 1.5, 2 }, { HS, 4000, 0.7, 2 }, { LP, 7000, 0.8, 0 }, { LP, 8000, 0.7, 0 } }, 1.4, 0.2 },
        { "4x12-60A", { { HP, 55, 0.7, 0 }, { PK, 75, 1.1, 6 }, { PK, 2500, 1.6, 5 }, { LP, 5000, 0.9, 0 }, { LP, 6000, 0.7, 0 } }, 2.1, 0.3 },
        { "4x12-60B", { { HP, 55, 0.7, 0 }, { PK, 80, 1.2, 6 }, { PK, 3200, 1.7, 4 }, { LP, 5200, 0.9, 0 }, { LP, 6200, 0.7, 0 } }, 1.9, 0.3 },
        { "4x12-Ro",  { { HP, 50, 0.7, 0 }, { PK, 70, 1.0, 7 }, { PK, 1200, 1.2, -3 }, { PK, 2800, 1.5, 6 }, { LP, 4800, 0.9, 0 }, { LP, 5800, 0.7, 0 } }, 2.4, 0.35 },
        { "4x12-Ri",  { { HP, 50, 0.7, 0 }, { PK, 72, 1.1, 6 }, { PK, 2000, 1.6, 3 }, { PK, 4000, 2.0, 3 }, { LP, 5800, 0.9, 0 }, { LP, 6800, 0.7, 0 } }, 2.2, 0.25 },
    };
    return list;
}

const std::vector<Microphone>& microphones()
{
    static const std::vector<Microphone> list = {
        { "Dyn57",   { { HP, 100, 0.7, 0 }, { PK, 5000, 1.5, 5 }, { LP, 14000, 0.7, 0 } }, 0.05 },
        { "Dyn421",  { { LS, 200, 0.7, 2 }, { PK, 4000, 1.2, 3 }, { LP, 15000, 0.7, 0 } }, 0.1 },
        { "Con87",   { { HS, 8000, 0.7, 2 } }, 0.4 },
        { "Con414",  { { PK, 9000, 1.0, 4 }, { LS, 120, 0.7, -1 } }, 0.3 },
        { "Con414s", { { HS, 6000, 0.7, 5 }, { HP, 90, 0.7, 0 } }, 0.6 },
        { "Dyn609",  { { HP, 120, 0.7, 0 }, { PK, 1800, 1.1, 4 }, { LP, 11000, 0.7, 0 } }, 0.05 },
        { "Rib121",  { { LS, 150, 0.7, 3 }, { LP, 7000, 0.7, 0 } }, 0.2 },
        { "Rib160",  { { LS, 120, 0.7, 4 }, { LP, 5000, 0.7, 0 }, { PK, 900, 1.0, 2 } }, 0.2 },
    };
    return list;
}

// A 4x12 cabinet heard across the room: the cone's resonance and breakup,
// its roll-off above 5 kHz and, off axis and through the air, a duller top.
const std::vector<Band>& roomSpeaker()
{
    static const std::vector<Band> bands = {
        { HP, 60, 0.7, 0 }, { PK, 85, 1.1, 4 }, { PK, 2400, 1.5, 3 },
        { LP, 5000, 0.9, 0 }, { LP, 6000, 0.7, 0 }, { HS, 3500, 0.7, -4 },
    };
    return bands;
}

void applyBands (std::vector<double>& x, const std::vector<Band>& bands)
{
    for (const auto& band : bands)
    {
        auto f = Biquad::make (band.type, band.f, band.q, band.gainDb);
        for (auto& v : x)
            v = f.tick (v);
    }
}

// A cosine fade over the last quarter so the response ends at exactly 0.
void fadeTail (std::vector<double>& x)
{
    const size_t n = x.size(), start = n - n / 4;
    for (size_t i = start; i < n; ++i)
        x[i] *= 0.5 * (1.0 + std::cos (pi * (double) (i - start) / (double) (n - start)));
}

void normalise (std::vector<std::vector<double>>& channels, double peakTarget)
{
    double peak = 0;
    for (const auto& c : channels)
        for (double v : c)
            peak = std::max (peak, std::abs (v));
    for (auto& c : channels)
        for (auto& v : c)
            v *= peakTarget / peak;
}

std::vector<double> cabinetResponse (int cab, int mic)
{
    const auto& c = cabinets()[(size_t) cab];
    const auto& m = microphones()[(size_t) mic];
    const size_t frames = (cab == 2 && mic == 4) ? 2866 : 2205;
    std::vector<double> x (frames, 0.0);
    const size_t onset = (size_t) std::lround (m.distanceMs * 0.001 * sampleRate);
    x[onset] = 1.0;
    const size_t reflection = onset + (size_t) std::lround (c.reflectionMs * 0.001 * sampleRate);
    if (reflection < frames)
        x[reflection] -= c.reflectionGain;

    // Cone breakup: three narrow resonances placed per cabinet by a fixed seed.
    Lcg random { 0x5EEDCAB0ULL + (uint64_t) cab };
    std::vector<Band> breakup;
    for (int k = 0; k < 3; ++k)
        breakup.push_back ({ PK, 1500.0 + 2500.0 * random.next(), 5.0 + 4.0 * random.next(), 2.0 + 3.0 * random.next() });

    applyBands (x, c.bands);
    applyBands (x, breakup);
    applyBands (x, m.bands);
    fadeTail (x);
    std::vector<std::vector<double>> channels { x };
    normalise (channels, 0.9);
    return channels[0];
}

std::vector<std::vector<double>> roomResponse()
{
    const size_t frames = 22050;
    std::vector<std::vector<double>> channels (2, std::vector<double> (frames, 0.0));
    const double rt60 = 0.45, predelay = 0.008;
    const double decayPerSample = std::pow (10.0, -3.0 / (rt60 * sampleRate));
    for (int ch = 0; ch < 2; ++ch)
    {
        auto& x = channels[(size_t) ch];
        Lcg random { 0x0000B00CULL + 7919ULL * (uint64_t) ch };
        double envelope = 1.0, lowpass = 0.0;
        const size_t start = (size_t) (predelay * sampleRate);
        for (size_t i = start; i < frames; ++i)
        {
            const double noise = 2.0 * random.next() - 1.0;
            lowpass += 0.35 * (noise - lowpass);   // darker as in a furnished room
            x[i] = lowpass * envelope;
            envelope *= decayPerSample;
        }
        // Early reflections, different on each side.
        const double times[] = { 0.0031, 0.0057, 0.0089, 0.0123, 0.0171 };
        for (int k = 0; k < 5; ++k)
        {
            const size_t at = (size_t) ((times[k] + 0.0013 * ch * (k % 2 == 0 ? 1 : -1) + 0.002) * sampleRate);
            x[at] += (k % 2 == 0 ? 1.0 : -1.0) * 0.6 / (1.0 + k);
        }
        x[0] = 1.0;
        // What reaches the room microphone left a speaker first: its cone's
        // roll-off, as the close responses have it, then the air and the
        // microphone's distance take a little more of the top.
        applyBands (x, roomSpeaker());
        fadeTail (x);
    }
    normalise (channels, 0.9);
    return channels;
}

void put16 (std::string& s, int v) { s += (char) (v & 255); s += (char) ((v >> 8) & 255); }
void put32 (std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += (char) ((v >> (8 * i)) & 255); }

bool writeWav (const std::string& path, const std::vector<std::vector<double>>& channels)
{
    const uint32_t frames = (uint32_t) channels[0].size(), numChannels = (uint32_t) channels.size();
    const uint32_t dataBytes = frames * numChannels * 3;
    std::string s = "RIFF";
    put32 (s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32 (s, 16);
    put16 (s, 1);
    put16 (s, (int) numChannels);
    put32 (s, (uint32_t) sampleRate);
    put32 (s, (uint32_t) sampleRate * numChannels * 3);
    put16 (s, (int) numChannels * 3);
    put16 (s, 24);
    s += "data";
    put32 (s, dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < numChannels; ++c)
        {
            const long v = std::lround (std::max (-1.0, std::min (1.0, channels[c][i])) * 8388607.0);
            for (int b = 0; b < 3; ++b)
                s += (char) ((v >> (8 * b)) & 255);
        }
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite (s.data(), 1, s.size(), f) == s.size();
    return std::fclose (f) == 0 && ok;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kgrt-make-cab-irs OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int cab = 0; cab < 7; ++cab)
        for (int mic = 0; mic < 8; ++mic)
        {
            char name[32];
            std::snprintf (name, sizeof (name), "/cab%02d.wav", cab * 8 + mic);
            if (! writeWav (folder + name, { cabinetResponse (cab, mic) }))
            {
                std::fprintf (stderr, "kgrt-make-cab-irs: cannot write %s%s\n", folder.c_str(), name);
                return 1;
            }
        }
    if (! writeWav (folder + "/room.wav", roomResponse()))
    {
        std::fprintf (stderr, "kgrt-make-cab-irs: cannot write %s/room.wav\n", folder.c_str());
        return 1;
    }
    return 0;
}
