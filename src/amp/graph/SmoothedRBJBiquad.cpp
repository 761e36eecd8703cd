#include "amp/graph/SmoothedRBJBiquad.h"

SmoothedRBJBiquad::SmoothedRBJBiquad()
{
    setRampLength (4410);
}

void SmoothedRBJBiquad::setRampLength (int steps)
{
    for (auto* r : { &b0Ramp, &b1Ramp, &b2Ramp, &a1Ramp, &a2Ramp })
        r->reset (steps);
    mix.reset (steps);
}

void SmoothedRBJBiquad::setTargetCoefficients (double nb0, double nb1, double nb2, double na1, double na2)
{
    b0Ramp.setTargetValue (nb0);
    b1Ramp.setTargetValue (nb1);
    b2Ramp.setTargetValue (nb2);
    a1Ramp.setTargetValue (na1);
    a2Ramp.setTargetValue (na2);
}

// Advances all five ramps, so it must be called exactly once per sample or the glide time changes.
SmoothedRBJBiquad::Ramped SmoothedRBJBiquad::nextCoefficients()
{
    Ramped r;
    r.b0 = b0Ramp.getNextValue();
    r.b1 = b1Ramp.getNextValue();
    r.b2 = b2Ramp.getNextValue();
    r.a1 = a1Ramp.getNextValue();
    r.a2 = a2Ramp.getNextValue();
    return r;
}

double SmoothedRBJBiquad::filter (double x)
{
    const auto c = nextCoefficients();
    const double y = c.b0 * x + c.b1 * in1 + c.b2 * in2 - c.a1 * out1 - c.a2 * out2;
    in2 = in1;
    in1 = x;
    out2 = out1;
    out1 = y;
    // The mix is applied after the state update, so the recursion keeps tracking the input even at
    // mix 0.
    const float m = mix.getNextValue();
    return y * (double) m + (double) (1.0f - m) * x;
}
