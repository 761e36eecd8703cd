#pragma once

/** A one-pole smoother's settings: rate, time in milliseconds and the
    coefficient 1 - exp(-2200 / (t x rate)), which covers about 89 % of a step
    after t milliseconds. Owners run the smoothing in their own loops. */
class EnvelopeDetectorV1
{
public:
    virtual ~EnvelopeDetectorV1() = default;

    /** Time in ms; the coefficient follows at the current rate. */
    virtual void setTc (double timeMs);
    virtual double getTc() const { return timeMs; }
    virtual double getCoeff() const { return coeff; }
    /** Time as a number of samples: coefficient 1 - exp(-2.2 / n). */
    virtual void setTcSamples (int samples);
    /** The time stays; the coefficient follows the rate. */
    virtual void setSampleRate (double rate);
    virtual double getSampleRate() const { return sampleRate; }

    /** The coefficient of a time at a rate (1 for a time or rate of 0). */
    static double coefficientFor (double timeMs, double rate);

protected:
    double sampleRate = 44100.0;
    double timeMs = 1.0;
    double coeff = 1.0;
};

/** The release follower of a peak detector. */
class PeakRelEnvelope : public EnvelopeDetectorV1
{
};

/** The slow follower of the compressor's automatic gain. */
class AutoGainEnvelope : public EnvelopeDetectorV1
{
};
