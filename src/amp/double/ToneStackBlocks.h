#pragma once

#include "amp/double/WDFAdaptor.h"

/** The star-equivalent impedances that turn a tone stack's delta (capacitor c,
    capacitor d, resistor R) into a tree of series and parallel adaptors. c
    and d meet at Za's node, c and R at Zb's, d and R at Zc's. */
namespace ToneStack
{
struct ZaParts
{
    ZaParts (double T, double R, double c, double d)
        : factor (-c * d / ((c + d) * (c + d))),
          cap (c + d, T, "Cap"),
          minusCap (-(c + d), T, "MinusCap"),
          minusRes (R * factor, "MinusRes"),
          negative (&minusCap, &minusRes, "Parallel_of_Negative_Res_and_Cap")
    {
    }

    double factor;
    TerminatedCapacitor cap;
    TerminatedCapacitor minusCap;
    TerminatedResistor minusRes;
    Parallel<TerminatedCapacitor, TerminatedResistor> negative;
};

/** 1/(s(c+d)) - tau/((c+d)(1+s tau)), tau = R c d/(c+d): a capacitor in series
    with a negative RC pair. Its port resistance nearly cancels, so everything
    stays in double precision. */
struct Za : ZaParts, Serie<TerminatedCapacitor, Parallel<TerminatedCapacitor, TerminatedResistor>>
{
    Za (double T, double R, double c, double d, const juce::String& nodeName)
        : ZaParts (T, R, c, d), Serie (&cap, &negative, nodeName)
    {
    }
    Za (const Za&) = delete;
    Za& operator= (const Za&) = delete;
};

struct RCParts
{
    RCParts (double T, double capacitance, double resistance) : cap (capacitance, T, "Cap"), res (resistance, "Res") {}

    TerminatedCapacitor cap;
    TerminatedResistor res;
};

/** A parallel RC pair with the share of the delta resistor it carries. */
struct RCBlock : RCParts, Parallel<TerminatedCapacitor, TerminatedResistor>
{
    RCBlock (double T, double capacitance, double R, double ownShare, const juce::String& nodeName)
        : RCParts (T, capacitance, R * ownShare), Parallel (&cap, &res, nodeName), factor (ownShare)
    {
    }
    RCBlock (const RCBlock&) = delete;
    RCBlock& operator= (const RCBlock&) = delete;

    double factor;
};

/** The parallel RC at the node where c and R meet. */
struct Zb : RCBlock
{
    Zb (double T, double R, double c, double d, const juce::String& nodeName) : RCBlock (T, c, R, d / (c + d), nodeName) {}
};

/** The parallel RC at the node where d and R meet. */
struct Zc : RCBlock
{
    Zc (double T, double R, double c, double d, const juce::String& nodeName) : RCBlock (T, d, R, c / (c + d), nodeName) {}
};
} // namespace ToneStack
