#pragma once

#include <juce_core/juce_core.h>

/** The fields of a wave-digital-filter node that the triode and the
    operating-point documents touch. */
struct WDF
{
    virtual ~WDF() = default;

    /** Reads "a" and "b" from a steady-state element; other attributes are ignored. */
    virtual void set_xml_status (const juce::XmlElement* element);

    double R = 1.0;
    double Rdc = 1.0;
    double G = 1.0;
    double a = 0.0;
    double b = 0.0;
    juce::String name;
    double halfG = 0.5;
};

/** A resistive voltage source leaf. */
struct ResVoltageSource : WDF
{
    /** As WDF, and "Vs" sets the source voltage. */
    void set_xml_status (const juce::XmlElement* element) override;

    double reflected() noexcept
    {
        b = Vs;
        return b;
    }
    void incident (double wave) noexcept { a = wave; }
    void calculateDCRes() noexcept {}

    double Vs = 0.0;
};
