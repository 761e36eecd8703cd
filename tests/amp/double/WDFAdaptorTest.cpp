/*
 * Builds small wave digital circuits from resistors, capacitors and sources and compares them with
 * circuit theory. Adaptors are given the addresses of their children and derive their port values
 * from them. A root source then steps the tree once per sample, after which voltages are read from
 * the leaves. The children are declared before the adaptors that refer to them, so they outlive
 * them.
 */
#include "amp/double/WDFAdaptor.h"

#include <gtest/gtest.h>

namespace
{
    TEST (WDFAdaptor, PortResistanceGammaAndDCResistanceFollowTheChildren)
    {
        TerminatedResistor r1 (1000.0, "r1"), r2 (3000.0, "r2");
        Serie<TerminatedResistor, TerminatedResistor> serie (&r1, &r2, "s");
        Parallel<TerminatedResistor, TerminatedResistor> parallel (&r1, &r2, "p");
        // In series the resistances add up to 4000; in parallel they give 1000 * 3000 / 4000 =
        // 750. Both gammas are the first child's share of the sum, 1000 / 4000.
        EXPECT_DOUBLE_EQ (serie.R, 4000.0);
        EXPECT_DOUBLE_EQ (serie.gamma, 0.25);
        EXPECT_DOUBLE_EQ (serie.Rdc, 4000.0);
        EXPECT_DOUBLE_EQ (parallel.R, 750.0);
        EXPECT_DOUBLE_EQ (parallel.gamma, 0.25);
        EXPECT_DOUBLE_EQ (parallel.Rdc, 750.0);

        TerminatedCapacitor cap (1e-6, 1.0 / 44100.0, "c");
        TerminatedResistor meg (1e6, "m");
        Parallel<TerminatedCapacitor, TerminatedResistor> capParallel (&cap, &meg, "cp");
        Serie<TerminatedCapacitor, TerminatedResistor> capSerie (&cap, &meg, "cs");
        // A capacitor is open at DC: in parallel only the 1 M resistor remains, in series nothing
        // conducts. Its port resistance is the sample period over twice the capacitance, about
        // 11.3 ohms here.
        EXPECT_DOUBLE_EQ (capParallel.Rdc, 1e6);
        EXPECT_DOUBLE_EQ (capSerie.Rdc, wdfOpenCircuit);
        EXPECT_DOUBLE_EQ (cap.R, 1.0 / 44100.0 / 2e-6);
    }

    // A resistor divider under an ideal source: the waves must give Ohm's law
    // at every port, and a resistor must keep reflecting nothing.
    TEST (WDFAdaptor, IdealSourceOverDividerGivesOhmsLawAndResistorsReflectNothing)
    {
        TerminatedResistor top (3000.0, "top"), bottom (1000.0, "bottom");
        Serie<TerminatedResistor, TerminatedResistor> divider (&top, &bottom, "s");
        IdealVoltageSource root ("src");
        for (int i = 0; i < 100; ++i)
            root.step (divider, 4.0);
        // 4 V over 4000 ohms drives 1 mA, hence 1 V and 3 V. Only magnitudes are compared, as the
        // sign depends on the orientation of the ports.
        EXPECT_NEAR (std::abs (wdfVoltage (bottom)), 1.0, 1e-12);
        EXPECT_NEAR (std::abs (wdfVoltage (top)), 3.0, 1e-12);
        EXPECT_EQ (top.b, 0.0);
        EXPECT_EQ (bottom.b, 0.0);
    }

    // RC low-pass from rest: the capacitor charges towards the source with
    // the analog time constant (bilinear mapping keeps it within a sample of the analog curve).
    TEST (WDFAdaptor, CapacitorChargesWithTheCircuitsTimeConstant)
    {
        const double rate = 48000.0;
        TerminatedResistor r (1000.0, "r");
        TerminatedCapacitor c (1e-6, 1.0 / rate, "c");
        Serie<TerminatedResistor, TerminatedCapacitor> rc (&r, &c, "rc");
        IdealVoltageSource root ("src");
        // R times C is 1 ms, or 48 samples. Rounding keeps a product just below 48 from being cut
        // to 47.
        const int tauSamples = (int) std::lround (1e-3 * rate);
        for (int i = 0; i < tauSamples; ++i)
            root.step (rc, 1.0);
        EXPECT_NEAR (std::abs (wdfVoltage (c)), 1.0 - std::exp (-1.0), 5e-3);
        // After 21 time constants in total, the remaining gap of about 1e-9 is far below the
        // tolerance.
        for (int i = 0; i < 20 * tauSamples; ++i)
            root.step (rc, 1.0);
        EXPECT_NEAR (std::abs (wdfVoltage (c)), 1.0, 1e-6);
    }

    TEST (WDFAdaptor, StateDocumentGoesToChildrenByPositionAndCapacitorReflectsItNext)
    {
        TerminatedResistor r (1000.0, "r");
        TerminatedCapacitor c (1e-6, 1.0 / 44100.0, "c");
        ResVoltageSource v;
        initResVoltageSource (v, 10.0, 0.0, "v");
        Serie<TerminatedResistor, TerminatedCapacitor> inner (&r, &c, "inner");
        Parallel<ResVoltageSource, Serie<TerminatedResistor, TerminatedCapacitor>> top (&v, &inner, "top");

        // The tags differ from the element names on purpose of the check: the first child element
        // goes to v, the second to inner, and x and y go on to r and c in constructor order.
        auto xml = juce::parseXML ("<top a=\"1.5\" b=\"2.5\"><any a=\"3\" b=\"4\" Vs=\"5\"/>"
                                   "<other a=\"6\" b=\"7\"><x a=\"8\" b=\"0\"/><y a=\"9.25\" b=\"9.25\"/></other></top>");
        ASSERT_NE (xml, nullptr);
        top.set_xml_status (xml.get());
        EXPECT_EQ (top.a, 1.5);
        EXPECT_EQ (top.b, 2.5);
        EXPECT_EQ (v.Vs, 5.0);
        EXPECT_EQ (inner.b, 7.0);
        EXPECT_EQ (r.a, 8.0);
        EXPECT_EQ (c.reflected(), 9.25);
    }
} // namespace
