#pragma once

#include "amp/graph/DspTypes.h"

#include <vector>

namespace Dsp
{

/** Poles and zeros of a design plus the point where its gain is normalised.
    Storage is embedded: up to 12 poles (the order-6 band-pass). */
class LayoutBase
{
public:
    static constexpr int storageEntries = 6;

    explicit LayoutBase (int maxPoles = 2 * storageEntries);

    void reset() { poleCount = 0; }
    int getPoleCount() const { return poleCount; }
    int getMaxPoles() const { return maxPoles; }

    void addPoleZeroConjugatePairs (complex_t pole, complex_t zero);
    void add (complex_t pole, complex_t zero);                        // a single real pole
    void addSecondOrder (const complex_t poles[2], const complex_t zeros[2]);   // any two poles

    const PoleZeroEntry& operator[] (int index) const { return entries[(size_t) index]; }

    double normalFrequency = 0.0;
    double normalGain = 1.0;

private:
    PoleZeroEntry& next();

    int poleCount = 0;
    int maxPoles;
    std::array<PoleZeroEntry, storageEntries> entries {};
};

/** Second-order sections computed from a digital layout. */
class Cascade
{
public:
    static constexpr int maxStages = LayoutBase::storageEntries;

    int getNumStages() const { return stageCount; }
    const BiquadStage& operator[] (int index) const { return stages[(size_t) index]; }
    double getStageScale() const { return stageScale; }
    /** How many designs this cascade has taken (setLayout calls). */
    unsigned getLayoutsMade() const { return layoutsMade; }

    /** Sections from the layout's entries, then the gain normalisation spread
        equally over all stages. */
    void setLayout (const LayoutBase& layout);

    /** Complex response at a frequency given as a fraction of the sample rate. */
    complex_t response (double normalizedFrequency) const;

    /** Every coefficient on the straight line from `from` (t = 0) to `to`
        (t = 1), stage by stage; a stage only one side has meets a
        pass-through. Each section stays stable on the way, since the stable
        (a1, a2) pairs form a convex set. No design work: a few
        multiply-adds per stage. */
    void setBetween (const Cascade& from, const Cascade& to, double t);

    /** The sections and scale of a design made elsewhere; this cascade's own
        design count stays (taking a design is not making one). */
    void copyStagesFrom (const Cascade& other);

private:
    int stageCount = 0;
    unsigned layoutsMade = 0;
    double stageScale = 1.0;
    std::array<BiquadStage, maxStages> stages {};
};

/** A cascade together with the digital layout it was made from. */
class PoleFilterBase2 : public Cascade
{
public:
    std::vector<PoleZeroEntry> getPoleZeros() const;

protected:
    LayoutBase digitalProto;
};

} // namespace Dsp
