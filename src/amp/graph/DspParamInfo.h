/*
 * Combines a parameter's range with plain function pointers that decide how it is scaled and
 * printed. The member conversions pass the object itself to the chosen function, which reads the
 * range from it, so one set of static functions serves many parameters.
 */
#pragma once

#include <string>

namespace Dsp
{

/** Describes one filter parameter for displays and automation: its identity,
    names, range and the conversions between native and control (0..1) values. */
struct ParamInfo
{
    using ToControl = double (*) (const ParamInfo&, double nativeValue);
    using ToNative = double (*) (const ParamInfo&, double controlValue);
    using ToString = std::string (*) (const ParamInfo&, double nativeValue);

    /** Exists only to reject a parameter index without a description. */
    ParamInfo();
    ParamInfo (int paramId, const char* label, const char* name, double rangeLow, double rangeHigh,
               double defaultValue, ToControl toControl, ToNative toNative, ToString toText);

    double toControlValue (double v) const { return toControl (*this, v); }
    double toNativeValue (double c) const { return toNative (*this, c); }
    std::string toString (double v) const { return toText (*this, v); }

    int paramId;
    // Only the pointers are kept, so both strings must outlive this object and its copies.
    const char* label;
    const char* name;
    // The unit of the range depends on the conversion: the Pow2 functions read it as exponents of
    // two. The ends must differ, since the toControl functions divide by their distance.
    double rangeLow, rangeHigh, defaultValue;
    // Choose toControl and toNative from the same family, or a value will not survive the round
    // trip.
    ToControl toControl;
    ToNative toNative;
    ToString toText;

    static double Int_toControlValue (const ParamInfo&, double);
    static double Int_toNativeValue (const ParamInfo&, double);
    static double Real_toControlValue (const ParamInfo&, double);
    static double Real_toNativeValue (const ParamInfo&, double);
    static double Log_toControlValue (const ParamInfo&, double);
    static double Log_toNativeValue (const ParamInfo&, double);
    static double Pow2_toControlValue (const ParamInfo&, double);
    static double Pow2_toNativeValue (const ParamInfo&, double);
    static std::string Int_toString (const ParamInfo&, double);
    static std::string Hz_toString (const ParamInfo&, double);
    static std::string Real_toString (const ParamInfo&, double);
};

} // namespace Dsp
