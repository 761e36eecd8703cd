#pragma once

#include "amp/graph/RBJBiquad.h"
#include "amp/graph/RBJFilter.h"

#include <cstddef>
#include <vector>

enum class RBJFilterType
{
    HighPass = 0,
    LowShelf = 1,
    Peak = 2,
    HighShelf = 3,
    LowPass = 4
};

/** A cookbook biquad with one section per channel; section 0 holds the
    design and the others copy its coefficients. */
class BiquadFilter : public RBJFilter
{
public:
    explicit BiquadFilter (int numChannels = 2);

    /** Ignored (the previous design stays) for a rate <= 0, a frequency < 0,
        q < 1e-6 or a type outside 0..4. State is kept. */
    void prepare (RBJFilterType type, float sampleRate, float freq, float q, float gainDb);

    /** The design prepare would make, into `out`, touching nothing of this
        filter's (another thread may design while the filter plays); false,
        and `out` unusable, where prepare would ignore the request. */
    bool designInto (RBJFilterType type, float sampleRate, float freq, float q, float gainDb, RBJBiquad& out) const;
    /** Every section takes a design designInto made. State is kept. */
    void takeDesign (const RBJBiquad& designed);

    void process (int numSamples, float* const* channels) override;
    void processMono (int numSamples, float* samples) override;
    void process (int channel, const float* input, float* output, int numSamples) override;
    void calculateMagnitudeResponse (const std::vector<float>& frequencies,
                                     std::vector<float>& magnitudesDb) const override;
    float magnitudeResponse (float frequency) const override;
    void reset() override;
    float convertQ (float q) const override { return q * 0.7071f; }

    int getNumChannels() const { return (int) sections.size(); }
    const RBJBiquad& getSection (int channel) const { return sections[(size_t) channel]; }

private:
    std::vector<RBJBiquad> sections;
};
