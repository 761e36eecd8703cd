/*
 * Turns three incident waves into three reflected ones, once per sample. The plate current comes
 * from the table or the solver, and the voltages, the current and its history live in the solver,
 * so both routes must leave them up to date.
 */
#include "amp/graph/triode_cc.h"
#include "amp/graph/interpolator3d_node.h"

// Copies the resistances of the first three ports, so those must be set beforehand; later changes
// do not reach these copies.
triode_cc::triode_cc (triodecc_ip_solver& s, std::vector<WDF*>& ports, const juce::String& n) : name (n), solver (s)
{
    for (size_t k = 0; k < 3; ++k)
    {
        portR[k] = ports[k]->R;
        portRdc[k] = ports[k]->Rdc;
    }
}

void triode_cc::process_ascending_wave()
{
    const double ag = incident[0], ak = incident[1], ap = incident[2];
    auto& s = solver;
    const double lastIp = s.ip;
    triodecc_d3_interpolator* region = nullptr;
    // A region pointer is valid only for the tree it came from, so a new table discards it.
    if (s.table != recentTable)
    {
        recentTable = s.table;
        recentRegion = nullptr;
    }
    if (s.table != nullptr && s.table->hasChildren())
        region = recentRegion = s.table->find ((float) ak, (float) ap, (float) ag, recentRegion);

    if (region != nullptr)
    {
        const double S = region->interpolate (ak, ap, ag);
        s.ip = S;
        s.vp = ap + s.portResistances[2] * S;
        s.vg = ag;
        s.vk = ak - s.Rk * S;
        // The table gives only the plate current. Above the threshold the grid conducts, so grid
        // and cathode voltages are worked out again with the grid current included.
        if (s.threshold < s.vg - s.vk)
        {
            s.vg = (s.threshold + ak) * s.RgD + s.RgkPlusRkD * ag + s.minusRkRgD * S;
            s.cathodeTerm = -S - (s.vg - ag) * s.invRg;
            s.vk = ak + s.Rk * s.cathodeTerm;
        }
    }
    else
    {
        // The solver takes grid, cathode, plate, unlike the table's cathode, plate, grid.
        const double x[3] = { ag, ak, ap };
        s.solveFromPrediction (x);
    }
    // The history shifts on both routes because the next prediction needs it: currents 1, 2, 4
    // predict 3 * (4 - 2) + 1 = 7.
    s.earlierIp = s.previousIp;
    s.previousIp = lastIp;
    reflected[0] = 2.0 * s.vg - ag;
    reflected[1] = 2.0 * s.vk - ak;
    reflected[2] = 2.0 * s.vp - ap;
}

void triode_cc::set_xml_status (const juce::XmlElement* element)
{
    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        const auto attribute = element->getAttributeName (i);
        if (attribute.length() < 2 || (attribute[0] != 'a' && attribute[0] != 'b'))
            continue;
        const int port = attribute[1] == 'g' ? 0 : attribute[1] == 'k' ? 1 : attribute[1] == 'p' ? 2 : -1;
        if (port < 0)
            continue;
        const double value = element->getAttributeValue (i).getDoubleValue();
        (attribute[0] == 'a' ? incident : reflected)[(size_t) port] = value;
    }
    solver.operatingPointWaves = incident;
    solver.ip = (reflected[2] + incident[2]) / 2.0 / portR[2];
    // With equal history the first prediction is the starting current itself.
    solver.previousIp = solver.earlierIp = solver.ip;
}
