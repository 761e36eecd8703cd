#include "amp/graph/DspFilter.h"

namespace Dsp
{
namespace Butterworth
{
namespace Design
{

ParamInfo sampleRateInfo()
{
    return { idSampleRate, "Fs", "Sample Rate", 11025, 192000, 44100,
             ParamInfo::Real_toControlValue, ParamInfo::Real_toNativeValue, ParamInfo::Hz_toString };
}

ParamInfo orderInfo (int maxOrder)
{
    return { idOrder, "Order", "Order", 1, (double) maxOrder, 2,
             ParamInfo::Int_toControlValue, ParamInfo::Int_toNativeValue, ParamInfo::Int_toString };
}

ParamInfo frequencyInfo (const char* name)
{
    return { idFrequency, "Fc", name, 10, 22040, 2000,
             ParamInfo::Log_toControlValue, ParamInfo::Log_toNativeValue, ParamInfo::Hz_toString };
}

ParamInfo qInfo()
{
    return { idQ, "Q", "Resonance", -4, 4, 1,
             ParamInfo::Pow2_toControlValue, ParamInfo::Pow2_toNativeValue, ParamInfo::Real_toString };
}

ParamInfo bandwidthInfo()
{
    return { idBandwidth, "BW", "Bandwidth (Hz)", 10, 22040, 1720,
             ParamInfo::Log_toControlValue, ParamInfo::Log_toNativeValue, ParamInfo::Hz_toString };
}

} // namespace Design
} // namespace Butterworth
} // namespace Dsp

namespace Dsp
{
namespace
{
    /** Every lane's samples through the cascade of `Stages` sections, with
        the coefficients and each lane's states and offset held in locals over
        the run. The arithmetic per lane is that of CascadeState::process. */
    template <int Stages, int Lanes, typename Sample>
    void runCascadeLanes (int numSamples, Sample* const* io, CascadeState* const* states, const Cascade& cascade)
    {
        BiquadStage c[Stages];
        double s1[Stages][Lanes], s2[Stages][Lanes], offset[Lanes];
        for (int k = 0; k < Stages; ++k)
        {
            c[k] = cascade[k];
            for (int l = 0; l < Lanes; ++l)
            {
                s1[k][l] = states[l]->sections[(size_t) k].s1;
                s2[k][l] = states[l]->sections[(size_t) k].s2;
            }
        }
        for (int l = 0; l < Lanes; ++l)
            offset[l] = states[l]->denormalOffset;

        for (int i = 0; i < numSamples; ++i)
        {
            double x[Lanes];
            for (int l = 0; l < Lanes; ++l)
            {
                offset[l] = -offset[l];
                x[l] = CascadeState::tickFirst ((double) io[l][i], offset[l], c[0], s1[0][l], s2[0][l]);
            }
            for (int k = 1; k < Stages; ++k)
                for (int l = 0; l < Lanes; ++l)
                    x[l] = CascadeState::tick (x[l], c[k], s1[k][l], s2[k][l]);
            for (int l = 0; l < Lanes; ++l)
                io[l][i] = (Sample) x[l];
        }

        for (int k = 0; k < Stages; ++k)
            for (int l = 0; l < Lanes; ++l)
                states[l]->sections[(size_t) k] = { s1[k][l], s2[k][l] };
        for (int l = 0; l < Lanes; ++l)
            states[l]->denormalOffset = offset[l];
    }

    template <int Lanes, typename Sample>
    void runCascade (int numSamples, Sample* const* io, CascadeState* const* states, const Cascade& cascade)
    {
        switch (cascade.getNumStages())
        {
            case 1: runCascadeLanes<1, Lanes> (numSamples, io, states, cascade); break;
            case 2: runCascadeLanes<2, Lanes> (numSamples, io, states, cascade); break;
            case 3: runCascadeLanes<3, Lanes> (numSamples, io, states, cascade); break;
            case 4: runCascadeLanes<4, Lanes> (numSamples, io, states, cascade); break;
            case 5: runCascadeLanes<5, Lanes> (numSamples, io, states, cascade); break;
            case 6: runCascadeLanes<6, Lanes> (numSamples, io, states, cascade); break;
            default: break;   // no design yet: the samples pass
        }
    }
} // namespace

void CascadeState::processMono (int n, float* data, CascadeState& state, const Cascade& cascade)
{
    float* const io[1] = { data };
    CascadeState* const states[1] = { &state };
    runCascade<1> (n, io, states, cascade);
}

void CascadeState::processMono (int n, double* data, CascadeState& state, const Cascade& cascade)
{
    double* const io[1] = { data };
    CascadeState* const states[1] = { &state };
    runCascade<1> (n, io, states, cascade);
}

void CascadeState::processPair (int n, float* left, float* right, CascadeState& a, CascadeState& b, const Cascade& cascade)
{
    float* const io[2] = { left, right };
    CascadeState* const states[2] = { &a, &b };
    runCascade<2> (n, io, states, cascade);
}

void CascadeState::processPair (int n, double* left, double* right, CascadeState& a, CascadeState& b, const Cascade& cascade)
{
    double* const io[2] = { left, right };
    CascadeState* const states[2] = { &a, &b };
    runCascade<2> (n, io, states, cascade);
}
} // namespace Dsp
