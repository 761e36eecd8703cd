#pragma once

#include "engine/DirectForm.h"
#include "engine/SRC.h"
#include "engine/SRCFilter.h"

#include <memory>
#include <vector>

/** Changes the rate by L/M (2/3 here): polyphase FIR interpolation by L, a
    Butterworth low-pass at L times the input rate, then every M-th sample. */
class PolyphaseDecimator final : public SRC
{
public:
    PolyphaseDecimator (int upFactor, int downFactor, const std::vector<float>& coefficients,
                        std::shared_ptr<SRCFilter> filter);

    void interpolate (const float* in, int numIn, float* out, int numOut) override;
    void interpolate (const float** in, int numIn, float** out, int numOut) override;
    int getExpectedInputNumber (int numOut) const override;

private:
    static std::unique_ptr<DirectFormBase> makePhaseFilter (const std::vector<float>& taps);
    void push (std::vector<std::unique_ptr<DirectFormBase>>& phases, std::vector<float>& block, float x);

    int upFactor;
    int downFactor;
    std::vector<std::unique_ptr<DirectFormBase>> phaseFilters0, phaseFilters1;
    int phase = 0;
    std::vector<float> phaseOffsets;
    std::vector<float> inputsPerOutput;
    std::shared_ptr<SRCFilter> filter;
    std::vector<float> upBlock0, upBlock1;
};
