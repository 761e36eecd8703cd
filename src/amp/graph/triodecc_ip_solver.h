#pragma once

#include "amp/graph/params_TriodeK_struct.h"
#include "amp/graph/wdf_variables_ranges_of_triodecc.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class interpolator3d_node;

/** Solves the triode's plate current by Newton's method, without and with
    grid current, for the three incident waves [a_g, a_k, a_p]. Each solve
    starts from the previous ip. */
class triodecc_ip_solver
{
public:
    /** circuit = [Rg, Rk, Rp], the port resistances seen from the triode. */
    triodecc_ip_solver (const params_TriodeK_struct* params, interpolator3d_node* table,
                        std::vector<double>& circuit, const juce::String& name);
    ~triodecc_ip_solver();

    bool solve_ip_without_grid_current (const double* x);
    bool solve_ip_with_grid_current (const double* x);

    /** Audio thread, one sample the table does not hold: Newton's method
        started from the plate current of the parabola through the last
        three samples' (ip, previousIp, earlierIp), where a single step
        usually meets the tolerance (from the last sample's current it takes
        two). The answer is the one a start from the last sample's current
        gives: the root near that current is the same one; where the
        prediction fails or finds a root far from it, the solve starts again
        from the last sample's current, then with grid current, as every
        solve did before. */
    void solveFromPrediction (const double* x);
    /** A root this close to the last sample's current (in part of the root,
        and in amperes) is one a start from there finds too. */
    static constexpr double nearLastRelative = 0.05, nearLastAbsolute = 1e-6;

    /** Sweeps the regions in file order (ip warm-started from point to point)
        and writes the table file atomically: a temporary file beside it,
        renamed into place once complete. Returns false (leaving no file) on a
        write error or when `cancel` becomes true. */
    bool export_table (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                       const std::atomic<bool>* cancel = nullptr);

    /** The value a table stores for one point: ip of a converged solve, else 1. */
    float tableValue (double ag, double ak, double ap);

    /** A table computed elsewhere, handed over from any thread; the audio
        thread takes it over with takeOverTable(). The solver owns it. */
    void publishTable (std::unique_ptr<interpolator3d_node> tree);
    /** Audio thread, block start. */
    void takeOverTable();
    interpolator3d_node* getTable() const { return table; }

    juce::String name;
    const params_TriodeK_struct* params;
    std::vector<double> portResistances;
    interpolator3d_node* table;

    double gridThreshold = 0.3856237167599589;
    double exOverKg1;
    double invRg, d, Rk, RkPlusRp, RgRgkD, P, RgD, RgkPlusRkD, minusRkRgD;
    double residual = 0.0, slope = 0.0;
    double vg = 0.0, gridTerm = 0.0, vk = 0.0, cathodeTerm = 0.0, vp = 0.0, ip = 0.0;
    double previousIp = 0.0, earlierIp = 0.0;   // the plate currents of the two samples before ip's
    double threshold;
    int maxIterations = 20;
    std::vector<double> operatingPointWaves = std::vector<double> (3, 0.0);

private:
    /** The model's residual and slope for the current voltages. */
    double newtonStep (double Vpk, double Vgk, double slopeR, double slopeC);

    std::atomic<interpolator3d_node*> published { nullptr };
    std::unique_ptr<interpolator3d_node> owned;
};
