/*
 * Implements the conversions a ParamInfo can be given: linear, rounded, logarithmic and
 * power-of-two mappings between native and control values, plus text forms. Each mapping comes as
 * a pair whose two functions must stay inverse to each other, apart from the rounding of integers.
 * None of them clamps its input.
 */
#include "amp/graph/DspParamInfo.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Dsp
{

namespace
{
    // This must remain the logarithm of the 1.5 used in Log_toNativeValue, or the two log
    // conversions stop being inverse.
    constexpr double lnOnePointFive = 0.4054651081081644;
    double logBase (double x) { return std::log (x) / lnOnePointFive; }
}

ParamInfo::ParamInfo()
{
    throw std::logic_error ("invalid usage of ParamInfo");
}

ParamInfo::ParamInfo (int id, const char* l, const char* n, double low, double high, double def,
                      ToControl c, ToNative nat, ToString t)
    : paramId (id), label (l), name (n), rangeLow (low), rangeHigh (high), defaultValue (def),
      toControl (c), toNative (nat), toText (t)
{
}

double ParamInfo::Int_toControlValue (const ParamInfo& p, double v) { return (v - p.rangeLow) / (p.rangeHigh - p.rangeLow); }
// Adding 0.5 before floor rounds to the nearest integer: range 1 to 5 at control 0.6 gives 3.4,
// hence 3.
double ParamInfo::Int_toNativeValue (const ParamInfo& p, double c) { return std::floor ((p.rangeHigh - p.rangeLow) * c + p.rangeLow + 0.5); }
double ParamInfo::Real_toControlValue (const ParamInfo& p, double v) { return (v - p.rangeLow) / (p.rangeHigh - p.rangeLow); }
double ParamInfo::Real_toNativeValue (const ParamInfo& p, double c) { return (p.rangeHigh - p.rangeLow) * c + p.rangeLow; }

double ParamInfo::Log_toControlValue (const ParamInfo& p, double v)
{
    const double l = logBase (p.rangeLow);
    return (logBase (v) - l) / (logBase (p.rangeHigh) - l);
}

// Equal control steps multiply the value by equal ratios, so 20 to 20000 at 0.5 gives about 632.
// Both range ends must be positive.
double ParamInfo::Log_toNativeValue (const ParamInfo& p, double c)
{
    const double l = logBase (p.rangeLow);
    return std::pow (1.5, l + c * (logBase (p.rangeHigh) - l));
}

// The range holds exponents, not native values: with -2 to 2, a native 1 maps to 0.5.
double ParamInfo::Pow2_toControlValue (const ParamInfo& p, double v)
{
    return (std::log (v) / 0.6931471805599453 - p.rangeLow) / (p.rangeHigh - p.rangeLow);
}

double ParamInfo::Pow2_toNativeValue (const ParamInfo& p, double c)
{
    return std::pow (2.0, (p.rangeHigh - p.rangeLow) * c + p.rangeLow);
}

// The cast drops the fraction, so 2.9 is shown as 2.
std::string ParamInfo::Int_toString (const ParamInfo&, double v) { return std::to_string ((long long) v); }
std::string ParamInfo::Hz_toString (const ParamInfo&, double v) { return std::to_string ((long long) v) + " Hz"; }

std::string ParamInfo::Real_toString (const ParamInfo&, double v)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.3f", v);
    return text;
}

} // namespace Dsp
