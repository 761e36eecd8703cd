#pragma once

#include "amp/graph/DspLayout.h"

#include <utility>

namespace Dsp
{

/** Maps an analog low-pass pole or zero onto the two digital values of a
    band-pass with the given edges (radians per sample). */
class BandPassTransform
{
public:
    BandPassTransform (double lowerEdge, double upperEdge);
    std::pair<complex_t, complex_t> transform (complex_t c) const;

private:
    double a = 0.0, b = 0.0, a2 = 0.0, b2 = 0.0, ab2 = 0.0;
};

namespace Butterworth
{

/** The analog prototype. The first pole pair is placed from a resonance q,
    the other pairs lie on a circle of radius sqrt(2), an odd order adds -1. */
class AnalogLowPass : public LayoutBase
{
public:
    AnalogLowPass();
    void design (int order, double q);

    /** The angular frequency (rad/s) at which the designed prototype has
        fallen to half its power at DC, for the last time: above it the
        response stays below -3 dB, whatever peak the q pair puts before it. */
    double halfPowerFrequency() const;
};

class LowPassBase : public PoleFilterBase2
{
public:
    void setup (int order, double sampleRate, double cutoffHz, double q);

protected:
    AnalogLowPass analogProto;
    /** When set, the prototype is scaled so that its half-power point falls on
        the cut-off: the response is -3 dB there for every order and q. */
    bool cornerAtCutoff = false;
};

class HighPassBase : public PoleFilterBase2
{
public:
    void setup (int order, double sampleRate, double cutoffHz, double q);

protected:
    AnalogLowPass analogProto;
    /** As for the low-pass: the high-pass is -3 dB at its cut-off when set. */
    bool cornerAtCutoff = false;
};

class BandPassBase : public PoleFilterBase2
{
public:
    /** The prototype is designed with q 0.7071; order N gives N sections. */
    void setup (int order, double sampleRate, double centreHz, double widthHz);

protected:
    AnalogLowPass analogProto;
};

} // namespace Butterworth
} // namespace Dsp
