#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** The fundamental (Hz) of a steady stretch of `n` samples by normalised
    autocorrelation between lowHz and highHz, refined by a parabola through
    the best lag. The first lag whose correlation comes close to the best is
    the period (later peaks are its multiples). */
inline double measureFundamental (const float* x, int n, double rate, double lowHz, double highHz)
{
    const int minLag = (int) (rate / highHz), maxLag = (int) (rate / lowHz);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, e1 = 0.0, e2 = 0.0;
        for (int i = 0; i + lag < n; ++i)
        {
            sum += (double) x[i] * x[i + lag];
            e1 += (double) x[i] * x[i];
            e2 += (double) x[i + lag] * x[i + lag];
        }
        r[(size_t) lag] = sum / std::sqrt (e1 * e2 + 1e-20);
    }
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    int peak = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            peak = lag;
            break;
        }
    const double a = r[(size_t) peak - 1], b = r[(size_t) peak], c = r[(size_t) peak + 1];
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return rate / (peak + (std::isfinite (shift) ? shift : 0.0));
}
