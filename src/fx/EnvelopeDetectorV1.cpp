/*
 * Turns a smoothing time and a rate into a one-pole coefficient; at 1 ms and 44100 Hz it is 0.049.
 */
#include "fx/EnvelopeDetectorV1.h"

#include <cmath>

double EnvelopeDetectorV1::coefficientFor (double t, double rate)
{
    const double product = t * rate;
    if (product <= 0.0)
        return 1.0;
    return 1.0 - std::exp (-2200.0 / product);
}

void EnvelopeDetectorV1::setTc (double t)
{
    timeMs = t;
    coeff = coefficientFor (timeMs, sampleRate);
}

void EnvelopeDetectorV1::setTcSamples (int samples)
{
    // Kept in milliseconds, so a later rate change preserves the time, not the sample count.
    timeMs = (double) ((float) samples * 1000.0f) / sampleRate;
    coeff = samples > 0 ? 1.0 - std::exp (-2.2 / samples) : 1.0;
}

void EnvelopeDetectorV1::setSampleRate (double rate)
{
    sampleRate = rate;
    coeff = coefficientFor (timeMs, sampleRate);
}
