#pragma once

#include "amp/graph/DspTypes.h"

namespace Dsp
{

struct RootFinderBase
{
    /** Laguerre's method: refines x towards a root of sum coef[i] x^i,
        i = 0..degree. Throws std::logic_error "laguerre failed" after 80
        iterations without settling. */
    static void laguerre (int degree, const complex_t* coef, complex_t& x, int& iterations);
};

} // namespace Dsp
