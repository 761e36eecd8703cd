#include "KVStringModel.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** A 32-bit xorshift: fixed seeds give the same excitation on every run. */
class NoiseSource
{
public:
    explicit NoiseSource (uint32_t seed) : state (seed != 0 ? seed : 0x9E3779B9u) {}

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double> (state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state;
};

/** A two-pole filter (RBJ cookbook): the body's resonances and the pickup's tone. */
class Biquad
{
public:
    /** A resonance: band-pass with constant peak gain. */
    static Biquad resonator (double hz, double q, double gain)
    {
        const Design d (hz, q);
        return { gain * d.alpha / d.a0, 0.0, -gain * d.alpha / d.a0, d };
    }

    /** Low-pass: the resonance of a pickup's coil with the cable's capacitance. */
    static Biquad lowPass (double hz, double q)
    {
        const Design d (hz, q);
        const double b = (1.0 - std::cos (d.w)) / d.a0;
        return { b / 2.0, b, b / 2.0, d };
    }

    /** The filter's answer at w radians a sample. */
    std::complex<double> response (double w) const
    {
        const auto z1 = std::polar (1.0, -w), z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    struct Design
    {
        Design (double hz, double q)
            : w (2.0 * pi * hz / KVStringModel::sampleRate), alpha (std::sin (w) / (2.0 * q)), a0 (1.0 + alpha) {}
        double w, alpha, a0;
    };

    Biquad (double nb0, double nb1, double nb2, const Design& d)
        : b0 (nb0), b1 (nb1), b2 (nb2), a1 (-2.0 * std::cos (d.w) / d.a0), a2 ((1.0 - d.alpha) / d.a0) {}

    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/** Third-order Lagrange read of a circular buffer at a fractional delay. */
double readDelay (const std::vector<double>& line, size_t writeIndex, double delay)
{
    const auto size = line.size();
    const double readPos = static_cast<double> (writeIndex) + static_cast<double> (size) - delay;
    const auto base = static_cast<size_t> (std::floor (readPos));
    const double d = readPos - std::floor (readPos) + 1.0;   // interpolate between x[-1..2] around base
    auto at = [&] (size_t k) { return line[(base + size + k - 1) % size]; };
    const double xm1 = at (0), x0 = at (1), x1 = at (2), x2 = at (3);
    const double c0 = -(d - 1.0) * (d - 2.0) * (d - 3.0) / 6.0;
    const double c1 = d * (d - 2.0) * (d - 3.0) / 2.0;
    const double c2 = -d * (d - 1.0) * (d - 3.0) / 2.0;
    const double c3 = d * (d - 1.0) * (d - 2.0) / 6.0;
    return c0 * xm1 + c1 * x0 + c2 * x1 + c3 * x2;
}

/** A stronger pole would spread the partials' delays so far that the tone
    loses its pitch; damped tones get their darkness from the excitation. */
constexpr double maxLossPole = 0.7;

/** The pole of the loop's one-pole low-pass that gives partials at 3 kHz the
    decay time highDecay while the fundamental f decays in decay (both T60). */
double lossPole (double f, double decay, double highDecay)
{
    if (highDecay >= decay)
        return 0.0;
    const double highHz = std::min (3000.0, 0.45 * KVStringModel::sampleRate);
    // Per period the partial must lose this much more than the fundamental.
    const double wanted = std::pow (0.001, 1.0 / (f * highDecay)) / std::pow (0.001, 1.0 / (f * decay));
    const double w = 2.0 * pi * highHz / KVStringModel::sampleRate;
    auto magnitude = [w] (double pole) { return (1.0 - pole) / std::sqrt (1.0 - 2.0 * pole * std::cos (w) + pole * pole); };
    double low = 0.0, high = maxLossPole;
    for (int i = 0; i < 50; ++i)
    {
        const double mid = 0.5 * (low + high);
        (magnitude (mid) > wanted ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

/** A raised-cosine rise over the first millisecond of a pluck. */
double onsetRamp (size_t n)
{
    constexpr double frames = 0.001 * KVStringModel::sampleRate;
    const auto x = static_cast<double> (n);
    return x < frames ? 0.5 - 0.5 * std::cos (pi * x / frames) : 1.0;
}

/** A palm resting on the strings by the bridge: it takes every partial
    above its corner out of the string within a few periods while the
    fundamental rings on, a fourth-order low-pass (24 dB an octave) in the
    string's loop. Its phase delay at the played frequency comes off the
    loop's delay, and its loss there is made up, so pitch and decay stay as set. */
class Palm
{
public:
    explicit Palm (double cornerHz)
        : on (cornerHz > 0.0),
          stages { Biquad::lowPass (std::min (cornerHz, 0.4 * KVStringModel::sampleRate), 0.5412),
                   Biquad::lowPass (std::min (cornerHz, 0.4 * KVStringModel::sampleRate), 1.3066) }
    {
    }

    /** Frames of delay the palm adds at w radians a sample; sets its make-up gain there. */
    double tuneTo (double w)
    {
        if (! on)
            return 0.0;
        const auto h = stages[0].response (w) * stages[1].response (w);
        makeUp = 1.0 / std::max (1.0e-3, std::abs (h));
        const double phase = -std::arg (h);
        return (phase < 0.0 ? phase + 2.0 * pi : phase) / w;
    }

    double process (double x)
    {
        return on ? makeUp * stages[1].process (stages[0].process (x)) : x;
    }

private:
    bool on;
    Biquad stages[2];
    double makeUp = 1.0;
};

double smoothStep (double x)
{
    x = std::clamp (x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}
} // namespace

std::vector<float> KVStringModel::render (const Pluck& p)
{
    const auto numFrames = static_cast<size_t> (std::max (1.0, p.seconds * sampleRate));
    const double startFrequency = p.frequency * std::pow (2.0, p.glideSemitones / 12.0);
    const double longestPeriod = sampleRate / std::min (startFrequency, p.frequency);

    // Loss filter: H(z) = rho (1 - a) / (1 - a z^-1). rho sets the decay of the
    // fundamental; the pole a makes high partials die faster, as on a real
    // string: at 3 kHz the decay time is a fraction of the fundamental's that
    // grows with brightness. Its phase delay is taken off the delay line.
    const double decay = std::max (0.01, p.decaySeconds);
    const double brightness = std::clamp (p.brightness, 0.0, 1.0);
    const double a = lossPole (p.frequency, decay, decay * (0.04 + 0.3 * brightness));
    std::vector<double> line (static_cast<size_t> (longestPeriod) + 8, 0.0);
    NoiseSource noise (p.seed);

    // Excitation: the string's displacement when released, a triangle with
    // its apex at the pluck position (partials falling as 1/n^2 with the
    // notches of that position), roughened by a little noise for the finger
    // or pick, and rounder for soft notes.
    const double period0 = sampleRate / startFrequency;
    const auto excitationLength = static_cast<size_t> (period0);
    std::vector<double> excitation (excitationLength, 0.0);
    const double apex = std::clamp (p.pluckPosition, 0.02, 0.98) * static_cast<double> (excitationLength);
    const double roughness = 0.04 + 0.12 * std::clamp (p.pickClick, 0.0, 1.0);
    const double smoothing = 0.9 - 0.8 * std::clamp (p.velocity, 0.0, 1.0) * (0.3 + 0.7 * brightness);
    double lowpassed = 0.0;
    for (size_t i = 0; i < excitationLength; ++i)
    {
        const double x = static_cast<double> (i);
        const double shape = x < apex ? x / apex : (static_cast<double> (excitationLength) - x) / (static_cast<double> (excitationLength) - apex);
        lowpassed = lowpassed * smoothing + (shape + roughness * noise.next()) * (1.0 - smoothing);
        excitation[i] = lowpassed;
    }
    double mean = 0.0;
    for (auto e : excitation)
        mean += e;
    mean /= static_cast<double> (std::max<size_t> (1, excitationLength));

    size_t write = 0;
    for (size_t i = 0; i < excitationLength && i < line.size(); ++i)
        line[write++ % line.size()] = excitation[i] - mean;
    write %= line.size();

    // A solid body colours what the pickup hears only a little: its
    // resonances stay well under the string (a boom here muddies the DI).
    Biquad body[] = { Biquad::resonator (98.0, 4.0, 0.12), Biquad::resonator (204.0, 5.0, 0.08),
                      Biquad::resonator (420.0, 3.0, 0.05), Biquad::resonator (2400.0, 1.5, 0.04) };
    // The pickup's coil answers the string's velocity, not its displacement:
    // its response rises by 6 dB an octave above the low mids (from about
    // 880 Hz, where the velocity term equals the displacement term). The
    // coil's inductance with the cable's capacitance resonates near 3.3 kHz
    // and rolls off above: the upper-mid presence of an electric guitar's DI.
    auto pickupTone = Biquad::lowPass (3300.0, 1.8);
    constexpr double velocityResponse = sampleRate / (2.0 * pi * 880.0);
    double previousSensed = 0.0;
    std::vector<double> output (numFrames, 0.0);
    std::vector<double> pickupLine (line.size(), 0.0);
    double previous = 0.0, dcIn = 0.0, dcOut = 0.0;

    // The loop's delay and loss follow the frequency; they change only while it glides.
    double frequency = 0.0, period = 0.0, rho = 0.0, filterDelay = 0.0;
    Palm palm (p.palmHz);
    for (size_t n = 0; n < numFrames; ++n)
    {
        const double t = static_cast<double> (n) / sampleRate;
        if (n == 0 || t < p.glideSeconds + 2.0 / sampleRate)
        {
            const double glide = p.glideSeconds > 0.0 ? smoothStep (t / p.glideSeconds) : 1.0;
            frequency = startFrequency * std::pow (p.frequency / startFrequency, glide);
            period = sampleRate / frequency;
            rho = std::pow (0.001, 1.0 / (frequency * decay));
            const double w = 2.0 * pi * frequency / sampleRate;
            filterDelay = std::atan2 (a * std::sin (w), 1.0 - a * std::cos (w)) / w + palm.tuneTo (w);
        }

        const double delayed = readDelay (line, write, std::max (3.0, period - filterDelay));
        const double lossy = (1.0 - a) * delayed + a * previous;
        previous = lossy;
        const double filtered = rho * palm.process (lossy);
        line[write] = filtered;
        write = (write + 1) % line.size();

        // The string leaves the finger or pick over about a millisecond, not
        // in one frame: a frame-sharp start would be a click far above the note.
        const double heard = filtered * onsetRamp (n);

        // The pickup hears the string at its position: a comb on the output.
        pickupLine[n % pickupLine.size()] = heard;
        const auto pickupDelay = std::max<size_t> (1, static_cast<size_t> (p.pickupPosition * period));
        const double sensed = pickupTone.process (
            heard - 0.6 * pickupLine[(n + pickupLine.size() - pickupDelay) % pickupLine.size()]);
        const double picked = sensed + velocityResponse * (sensed - previousSensed);
        previousSensed = sensed;

        double click = 0.0;
        if (p.pickClick > 0.0 && n < 220)
            click = p.pickClick * noise.next() * std::exp (-static_cast<double> (n) / 40.0);

        const double dry = picked + click;
        double resonance = 0.0;
        for (auto& r : body)
            resonance += r.process (dry);

        // DC blocker: the string and the comb may leave a small offset.
        const double mixed = dry + resonance;
        dcOut = mixed - dcIn + 0.995 * dcOut;
        dcIn = mixed;
        output[n] = dcOut;
    }

    std::vector<float> result (numFrames);
    std::transform (output.begin(), output.end(), result.begin(), [] (double v) { return static_cast<float> (v); });
    return result;
}

std::vector<float> KVStringModel::renderNoise (const Noise& spec)
{
    const auto bodyFrames = static_cast<size_t> (std::max (1.0, spec.seconds * sampleRate));
    const auto numFrames = bodyFrames + static_cast<size_t> (std::max (0.0, spec.tailSeconds * sampleRate));
    const double bodySeconds = static_cast<double> (bodyFrames) / sampleRate;
    const double tailPerFrame = std::pow (10.0, -spec.tailDbPerSecond / 20.0 / sampleRate);
    NoiseSource noise (spec.seed);
    std::vector<float> result (numFrames, 0.0f);

    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double tail = 1.0;
    for (size_t n = 0; n < numFrames; ++n)
    {
        // Past its body the noise holds its end centre and its envelope's
        // last value, and fades by the tail's rate.
        const double t = std::min (static_cast<double> (n) / sampleRate, bodySeconds);
        if (n > bodyFrames)
            tail *= tailPerFrame;
        const double position = std::min (1.0, static_cast<double> (n) / static_cast<double> (bodyFrames));
        const double centre = spec.centreHz * std::pow (spec.endCentreHz / spec.centreHz, position);
        const double w = 2.0 * pi * centre / sampleRate;
        const double alpha = std::sin (w) / (2.0 * spec.q);
        const double a0 = 1.0 + alpha;
        const double x = noise.next();
        const double y = (alpha * x - alpha * x2 + 2.0 * std::cos (w) * y1 - (1.0 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;

        const double envelope = (t < spec.attackSeconds ? t / spec.attackSeconds : 1.0)
                                * std::exp (-std::max (0.0, t - spec.attackSeconds) / std::max (0.001, spec.decaySeconds));
        double value = y * envelope;
        if (spec.thumpHz > 0.0)   // the sine runs on, its envelope held as the noise's is
            value += 0.8 * std::sin (2.0 * pi * spec.thumpHz * static_cast<double> (n) / sampleRate) * std::exp (-t / 0.04);
        result[n] = static_cast<float> (value * tail * spec.level);
    }
    return result;
}

void KVStringModel::normalise (std::vector<float>& samples, float peak)
{
    float largest = 0.0f;
    for (auto v : samples)
        largest = std::max (largest, std::abs (v));
    if (largest <= 0.0f)
        return;
    const float scale = peak / largest;
    for (auto& v : samples)
        v *= scale;
}
