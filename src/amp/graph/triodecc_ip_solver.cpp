#include "amp/graph/triodecc_ip_solver.h"
#include "amp/graph/TriodeTableFile.h"
#include "amp/graph/interpolator3d_node.h"

#include <cmath>

triodecc_ip_solver::triodecc_ip_solver (const params_TriodeK_struct* p, interpolator3d_node* tree,
                                        std::vector<double>& circuit, const juce::String& n)
    : name (n), params (p), portResistances (circuit), table (tree), exOverKg1 (p->ex / p->kg1)
{
    const double Rg = portResistances[0], rk = portResistances[1], Rp = portResistances[2], rgk = p->rgk;
    invRg = 1.0 / Rg;
    d = 1.0 / (Rg + rgk + rk);
    Rk = rk;
    RkPlusRp = rk + Rp;
    RgRgkD = Rg * rgk * d;
    P = (1.0 - d * rk) * rk + Rp;
    RgD = Rg * d;
    RgkPlusRkD = (rgk + rk) * d;
    minusRkRgD = -rk * Rg * d;
    threshold = gridThreshold;
}

triodecc_ip_solver::~triodecc_ip_solver()
{
    if (owned == nullptr)
        delete published.load();
}

double triodecc_ip_solver::newtonStep (double Vpk, double Vgk, double slopeR, double slopeC)
{
    const auto& m = *params;
    const double u = 1.0 / (Vpk * Vpk + m.kvb);
    const double s = std::sqrt (u);
    const double e = std::exp (m.kp * (1.0 / m.mu + Vgk * s));
    const double L = std::log (1.0 + e);
    const double E1 = L * Vpk / m.kp;
    const double A = std::pow (E1, m.ex - 1.0);
    residual = ip + 2.0 * E1 * A * m.invKg1;
    slope = 1.0 + 2.0 * exOverKg1 * A * (L * slopeR / m.kp + Vpk * s * (e / (1.0 + e)) * (slopeC - Vgk * slopeR * Vpk * u));
    return ip - residual / slope;
}

bool triodecc_ip_solver::solve_ip_without_grid_current (const double* x)
{
    const double ag = x[0], ak = x[1], ap = x[2], Rp = portResistances[2];
    vg = ag;
    for (int i = 0; i < maxIterations; ++i)
    {
        vp = ap + Rp * ip;
        vk = ak - Rk * ip;
        const double next = newtonStep (vp - vk, vg - vk, RkPlusRp, Rk);
        if (! std::isfinite (next))
            break;   // it stays so: the steps left would change nothing
        const bool converged = std::abs (next) * 1e-5 > std::abs (next - ip);
        ip = next;
        if (converged)
        {
            vp = ap + Rp * ip;
            vk = ak - Rk * ip;
            return true;
        }
    }
    ip = 0.001;
    return false;
}

void triodecc_ip_solver::solveFromPrediction (const double* x)
{
    const double last = ip;
    const auto nearLast = [last] (double current) { return std::abs (current - last) <= nearLastRelative * std::abs (current) + nearLastAbsolute; };
    ip = 3.0 * (last - previousIp) + earlierIp;
    // A prediction far from the last current foretells a root there too: the
    // step from it would be wasted.
    if (nearLast (ip) && solve_ip_without_grid_current (x) && nearLast (ip))
        return;
    // A root far from the last sample's current, or none from the prediction:
    // whether Newton's method from the last sample's current finds it, or
    // fails and leaves the sample to the solve with grid current, is that
    // start's own to decide (a fast onset into conduction), so it is taken.
    ip = last;
    if (! solve_ip_without_grid_current (x))
        solve_ip_with_grid_current (x);
}

bool triodecc_ip_solver::solve_ip_with_grid_current (const double* x)
{
    const double ag = x[0], ak = x[1], ap = x[2], Rp = portResistances[2];
    const double t = (threshold + ak) * RgD + RgkPlusRkD * ag;
    for (int i = 0; i < maxIterations; ++i)
    {
        vp = ap + Rp * ip;
        vg = t + minusRkRgD * ip;
        gridTerm = (vg - ag) * invRg;
        vk = ak + Rk * (-gridTerm - ip);
        const double next = newtonStep (vp - vk, vg - vk, P, RgRgkD);
        const bool converged = std::abs (next) * 1e-5 > std::abs (next - ip);
        ip = next;
        if (converged)
        {
            vp = ap + Rp * ip;
            vg = t + minusRkRgD * ip;
            gridTerm = (vg - ag) * invRg;
            vk = ak + Rk * (-gridTerm - ip);
            return true;
        }
    }
    ip = 0.0;
    gridTerm = 0.0;
    vg = ag;
    vk = ak;
    vp = ap;
    return false;
}

float triodecc_ip_solver::tableValue (double ag, double ak, double ap)
{
    const double x[3] = { ag, ak, ap };
    if (solve_ip_without_grid_current (x) && threshold >= vg - vk)
        return (float) ip;
    if (solve_ip_with_grid_current (x))
        return (float) ip;
    return 1.0f;
}

bool triodecc_ip_solver::export_table (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                                       const std::atomic<bool>* cancel)
{
    // ip carries over from point to point: a resumed sweep starts from the
    // ip the stopped one had reached, and so writes the same values.
    return TriodeTableFile::write (path, regions, [this] (double ag, double ak, double ap) { return tableValue (ag, ak, ap); },
                                   cancel, &ip);
}

void triodecc_ip_solver::publishTable (std::unique_ptr<interpolator3d_node> tree)
{
    // Published once per solver; a second table would have to wait for the
    // audio thread to let go of the first, so it is refused.
    interpolator3d_node* expected = nullptr;
    auto* raw = tree.get();
    if (published.compare_exchange_strong (expected, raw))
        tree.release();
}

void triodecc_ip_solver::takeOverTable()
{
    if (owned != nullptr)
        return;
    if (auto* tree = published.load (std::memory_order_acquire))
    {
        owned.reset (tree);
        table = tree;
    }
}
