#pragma once

// Value types shared by the filter design library.

#include <array>
#include <complex>
#include <limits>

namespace Dsp
{

using complex_t = std::complex<double>;

/** A zero at infinity: real part +infinity, imaginary part 0. */
inline complex_t infinity() { return { std::numeric_limits<double>::infinity(), 0.0 }; }
inline bool isInfinity (complex_t c) { return std::isinf (c.real()) || std::isinf (c.imag()); }

constexpr double pi = 3.14159265358979323846;
constexpr double ln2 = 0.6931471805599453;

/** One entry of a pole/zero layout. A second pole and zero of exactly 0
    mark a first-order section. */
struct PoleZeroEntry
{
    complex_t poles[2];
    complex_t zeros[2];

    bool isSingle() const { return poles[1] == 0.0 && zeros[1] == 0.0; }
};

/** One second-order section; a0 is 1 after design. */
struct BiquadStage
{
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, b0 = 0.0;
};

/** Filter parameter values by parameter index; the designs use the first 4. */
struct Params
{
    std::array<double, 8> value {};
    double& operator[] (int index) { return value[(size_t) index]; }
    double operator[] (int index) const { return value[(size_t) index]; }
};

/** Parameter identities. */
enum ParamId
{
    idSampleRate = 0,
    idFrequency = 1,
    idQ = 2,
    idBandwidth = 4,
    idOrder = 7
};

} // namespace Dsp
