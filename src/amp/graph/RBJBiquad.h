#pragma once

/** One second-order section in direct form I, double precision. */
class RBJBiquad
{
public:
    virtual ~RBJBiquad() = default;

    virtual void reset() { out1 = out2 = in1 = in2 = 0.0; }
    virtual double filter (double x) { return tick (x); }

    /** The difference equation, inlined for block loops. */
    double tick (double x)
    {
        const double y = b0 * x + b1 * in1 + b2 * in2 - a1 * out1 - a2 * out2;
        in2 = in1;
        in1 = x;
        out2 = out1;
        out1 = y;
        return y;
    }

    void copyCoefficientsFrom (const RBJBiquad& other)
    {
        b0 = other.b0; b1 = other.b1; b2 = other.b2; a1 = other.a1; a2 = other.a2;
    }

    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double out1 = 0.0, out2 = 0.0;
    double in1 = 0.0, in2 = 0.0;
    float sampleRate = 44100.0f;
};
