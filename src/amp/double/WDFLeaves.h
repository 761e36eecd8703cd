#pragma once

#include "amp/graph/WDF.h"

/** The value that stands for an open circuit in DC-resistance bookkeeping. */
constexpr double wdfOpenCircuit = 1e66;

/** A resistor leaf: adapted, it reflects nothing, so its b stays at the value
    it was given (0 after construction and in every operating point). */
struct TerminatedResistor final : WDF
{
    TerminatedResistor (double resistance, const juce::String& nodeName)
    {
        R = resistance;
        Rdc = resistance;
        G = 1.0 / resistance;
        halfG = 0.5 * G;
        name = nodeName;
    }

    double reflected() const noexcept { return b; }
    void incident (double wave) noexcept { a = wave; }
    void calculateDCRes() noexcept {}
};

/** A capacitor leaf (bilinear transform): it reflects the wave it received
    one sample earlier. Open at DC. */
struct TerminatedCapacitor final : WDF
{
    TerminatedCapacitor (double capacitance, double samplePeriod, const juce::String& nodeName)
        : T (samplePeriod), C (capacitance)
    {
        R = samplePeriod / (2.0 * capacitance);
        Rdc = wdfOpenCircuit;
        G = 1.0 / R;
        halfG = 0.5 * G;
        name = nodeName;
    }

    double reflected() noexcept
    {
        b = a;
        return b;
    }
    void incident (double wave) noexcept { a = wave; }
    void calculateDCRes() noexcept {}

    double T;
    double C;
};

/** Builds a resistive voltage source leaf with its port fields filled in. */
inline void initResVoltageSource (ResVoltageSource& source, double resistance, double voltage, const juce::String& nodeName)
{
    source.R = resistance;
    source.Rdc = resistance;
    source.G = 1.0 / resistance;
    source.halfG = 0.5 * source.G;
    source.Vs = voltage;
    source.name = nodeName;
}

inline ResVoltageSource makeResVoltageSource (double resistance, double voltage, const juce::String& nodeName)
{
    ResVoltageSource source;
    initResVoltageSource (source, resistance, voltage, nodeName);
    return source;
}

/** Voltage across a port: the half sum of its two waves. */
inline double wdfVoltage (const WDF& node) noexcept { return 0.5 * (node.a + node.b); }
