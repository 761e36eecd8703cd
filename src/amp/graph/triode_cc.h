#pragma once

#include "amp/graph/WDF.h"
#include "amp/graph/triodecc_ip_solver.h"

class interpolator3d_node;
class triodecc_d3_interpolator;

/** The triode as a three-port wave-digital element (grid, cathode, plate):
    from the three arriving waves it finds the operating point, from the
    table when the point lies inside one of its regions, else by Newton's
    method, and returns the three reflected waves. */
class triode_cc
{
public:
    triode_cc (triodecc_ip_solver& solver, std::vector<WDF*>& ports, const juce::String& name);

    /** Audio thread, once per sample after `incident` was filled. */
    void process_ascending_wave();

    /** Reads "ag", "ak", "ap", "bg", "bk", "bp"; then the solver's operating
        point and starting current follow. */
    void set_xml_status (const juce::XmlElement* element);

    std::vector<double> incident = std::vector<double> (3, 0.0);
    std::vector<double> reflected = std::vector<double> (3, 0.0);
    std::vector<double> portR = std::vector<double> (3, 0.0);
    std::vector<double> portRdc = std::vector<double> (3, 0.0);
    juce::String name;
    triodecc_ip_solver& solver;

private:
    /** Where the last sample's waves lay, and in which table: the first
        place to look for the next sample's. */
    triodecc_d3_interpolator* recentRegion = nullptr;
    const interpolator3d_node* recentTable = nullptr;
};
