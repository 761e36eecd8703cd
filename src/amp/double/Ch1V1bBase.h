#pragma once

#include "amp/double/WDFAdaptor.h"

#include <array>
#include <vector>

namespace MesaDouble3CH
{
/** What channel 1's two third stages share: the pushed stage's grid-to-plate
    curve as cubic pieces every 5 V from -10 V, and the coupling network
    towards the power amp (47 nF + 220k into 2 nF + 125k beside
    250 pF || 1M), whose far end is the stage output. */
class Ch1V1bBase
{
public:
    /** Rows (c0, c1, c2, c3) of c0 d^3 + c1 d^2 + c2 d + c3, d = x - break. */
    static const float ppTable_[7][4];

    using Shunt = Parallel<Serie<TerminatedCapacitor, TerminatedResistor>, Parallel<TerminatedCapacitor, TerminatedResistor>>;
    using Network = Serie<Serie<TerminatedCapacitor, TerminatedResistor>, Shunt>;

    explicit Ch1V1bBase (float sampleRate);
    Ch1V1bBase (const Ch1V1bBase&) = delete;
    Ch1V1bBase& operator= (const Ch1V1bBase&) = delete;

    /** The piecewise curve over [-10, 25), float arithmetic throughout. */
    float pieceCurve (float x) const noexcept;

    const float step = 5.0f;
    const float invStep = 0.2f;
    const float start = -10.0f;
    std::vector<float> breaks;

    double T;
    IdealVoltageSource Vsrc { "Vsrc" };
    TerminatedCapacitor cpNext { 2.5e-10, T, "cpNext" };
    TerminatedResistor rpNext { 1000000.0, "rpNext" };
    Parallel<TerminatedCapacitor, TerminatedResistor> ppNext { &cpNext, &rpNext, "ppNext" };
    TerminatedCapacitor cp0 { 2e-9, T, "cp0" };
    TerminatedResistor rp0 { 125000.0, "rp0" };
    Serie<TerminatedCapacitor, TerminatedResistor> sp0 { &cp0, &rp0, "sp0" };
    Shunt pp0 { &sp0, &ppNext, "pp0" };
    TerminatedCapacitor cp1 { 4.7e-8, T, "cp1" };
    TerminatedResistor rp1 { 220000.0, "rp1" };
    Serie<TerminatedCapacitor, TerminatedResistor> sp1 { &cp1, &rp1, "sp1" };
    Network sp2 { &sp1, &pp0, "sp2" };
};
} // namespace MesaDouble3CH
