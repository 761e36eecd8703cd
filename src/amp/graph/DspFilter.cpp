/*
 * Describes the designs' parameters and runs samples in place through their cascades. processMono
 * and processPair wrap one or two channels in pointer arrays, runCascade turns the stage count
 * into a template argument, and runStages picks the loop for the channel count. A loop loads
 * coefficients and states into locals, filters the block and stores the states, so the next block
 * continues where this one stopped. Channels can share a cascade, which is only read, but each
 * needs its own CascadeState.
 */
#include "amp/graph/DspFilter.h"

namespace Dsp
{
namespace Butterworth
{
namespace Design
{

// Slot 0 of each design's list. FilterDesignBase::setup reads rate, order, frequency and then q or
// width by position, so the descriptions must keep that order.
ParamInfo sampleRateInfo()
{
    return { idSampleRate, "Fs", "Sample Rate", 11025, 192000, 44100,
             ParamInfo::Real_toControlValue, ParamInfo::Real_toNativeValue, ParamInfo::Hz_toString };
}

// maxOrder is the design's template argument; setup clamps the order to 1..maxOrder as well.
ParamInfo orderInfo (int maxOrder)
{
    return { idOrder, "Order", "Order", 1, (double) maxOrder, 2,
             ParamInfo::Int_toControlValue, ParamInfo::Int_toNativeValue, ParamInfo::Int_toString };
}

// The name is passed in because this slot is a cut-off for the low-pass and high-pass but a centre
// for the band-pass.
ParamInfo frequencyInfo (const char* name)
{
    return { idFrequency, "Fc", name, 10, 22040, 2000,
             ParamInfo::Log_toControlValue, ParamInfo::Log_toNativeValue, ParamInfo::Hz_toString };
}

// Slot 3 of the low-pass and high-pass, where the band-pass has its width. The default of 1 puts
// the prototype's first pole at -1 + j.
ParamInfo qInfo()
{
    return { idQ, "Q", "Resonance", -4, 4, 1,
             ParamInfo::Pow2_toControlValue, ParamInfo::Pow2_toNativeValue, ParamInfo::Real_toString };
}

// The width is split evenly around the centre: the defaults of 2000 and 1720 Hz give edges of 1140
// and 2860 Hz.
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
        // Local copies, so that stores through io do not force coefficients or states to be
        // reloaded for each sample.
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
                // The sign flips before use and carries over between blocks: from 1e-8, three
                // samples add -1e-8, 1e-8 and -1e-8, and the last value is stored.
                offset[l] = -offset[l];
                x[l] = CascadeState::tickFirst ((double) io[l][i], offset[l], c[0], s1[0][l], s2[0][l]);
            }
            for (int k = 1; k < Stages; ++k)
                for (int l = 0; l < Lanes; ++l)
                    x[l] = CascadeState::tick (x[l], c[k], s1[k][l], s2[k][l]);
            for (int l = 0; l < Lanes; ++l)
                io[l][i] = (Sample) x[l];
        }

        // Without this write-back the next block would start from stale states and the output
        // would jump.
        for (int k = 0; k < Stages; ++k)
            for (int l = 0; l < Lanes; ++l)
                states[l]->sections[(size_t) k] = { s1[k][l], s2[k][l] };
        for (int l = 0; l < Lanes; ++l)
            states[l]->denormalOffset = offset[l];
    }

    /** Two doubles operated on together: element by element, each lane's
        arithmetic is the scalar arithmetic (the same roundings, in the same
        order), in one register and one instruction for both. */
    typedef double DoublePair __attribute__ ((vector_size (16)));

    /** The two channels of a stereo cascade in the two halves of each
        register: the arithmetic per channel is that of runCascadeLanes (and
        CascadeState::process) to the bit, at half the instructions, with the
        coefficients spread over both halves once per run. */
    template <int Stages, typename Sample>
    void runCascadePair (int numSamples, Sample* const* io, CascadeState* const* states, const Cascade& cascade)
    {
        DoublePair b0[Stages], b1[Stages], b2[Stages], a1[Stages], a2[Stages], s1[Stages], s2[Stages];
        for (int k = 0; k < Stages; ++k)
        {
            const BiquadStage& c = cascade[k];
            b0[k] = DoublePair { c.b0, c.b0 };
            b1[k] = DoublePair { c.b1, c.b1 };
            b2[k] = DoublePair { c.b2, c.b2 };
            a1[k] = DoublePair { c.a1, c.a1 };
            a2[k] = DoublePair { c.a2, c.a2 };
            // Element 0 is the left channel and element 1 the right, as in the write-back below.
            s1[k] = DoublePair { states[0]->sections[(size_t) k].s1, states[1]->sections[(size_t) k].s1 };
            s2[k] = DoublePair { states[0]->sections[(size_t) k].s2, states[1]->sections[(size_t) k].s2 };
        }
        DoublePair offset { states[0]->denormalOffset, states[1]->denormalOffset };
        Sample* const left = io[0];
        Sample* const right = io[1];

        for (int i = 0; i < numSamples; ++i)
        {
            // Each half is negated by itself, so the channels may hold opposite signs, as after
            // one of them ran alone for an odd number of samples.
            offset = -offset;
            const DoublePair in { (double) left[i], (double) right[i] };
            // The first section in direct form, as CascadeState::tickFirst.
            const DoublePair w = (in + offset) - (a1[0] * s1[0] + a2[0] * s2[0]);
            DoublePair x = b0[0] * w + b1[0] * s1[0] + b2[0] * s2[0];
            // s2 must take the old s1 before w replaces it, and x above needs both old values.
            s2[0] = s1[0];
            s1[0] = w;
            // The later sections transposed, as CascadeState::tick.
            for (int k = 1; k < Stages; ++k)
            {
                // y needs the old s1 and the new s1 needs the old s2, so s2 is replaced last.
                const DoublePair y = b0[k] * x + s1[k];
                s1[k] = (s2[k] + b1[k] * x) - a1[k] * y;
                s2[k] = b2[k] * x - a2[k] * y;
                x = y;
            }
            left[i] = (Sample) x[0];
            right[i] = (Sample) x[1];
        }

        for (int k = 0; k < Stages; ++k)
            for (int l = 0; l < 2; ++l)
                states[l]->sections[(size_t) k] = { s1[k][l], s2[k][l] };
        for (int l = 0; l < 2; ++l)
            states[l]->denormalOffset = offset[l];
    }

    // Two lanes take the vector loop; the mono calls take the scalar loop with Lanes = 1.
    template <int Stages, int Lanes, typename Sample>
    void runStages (int numSamples, Sample* const* io, CascadeState* const* states, const Cascade& cascade)
    {
        if constexpr (Lanes == 2)
            runCascadePair<Stages> (numSamples, io, states, cascade);
        else
            runCascadeLanes<Stages, Lanes> (numSamples, io, states, cascade);
    }

    template <int Lanes, typename Sample>
    void runCascade (int numSamples, Sample* const* io, CascadeState* const* states, const Cascade& cascade)
    {
        // The run-time count becomes a compile-time constant here. A band-pass of order 6 has 6
        // sections and takes the last case; a longer cascade would need a case of its own to be
        // filtered.
        switch (cascade.getNumStages())
        {
            case 1: runStages<1, Lanes> (numSamples, io, states, cascade); break;
            case 2: runStages<2, Lanes> (numSamples, io, states, cascade); break;
            case 3: runStages<3, Lanes> (numSamples, io, states, cascade); break;
            case 4: runStages<4, Lanes> (numSamples, io, states, cascade); break;
            case 5: runStages<5, Lanes> (numSamples, io, states, cascade); break;
            case 6: runStages<6, Lanes> (numSamples, io, states, cascade); break;
            default: break;   // no design yet: the samples pass
        }
    }
} // namespace

// The state is updated in place, so a channel's blocks must come in order with the same state.
void CascadeState::processMono (int n, float* data, CascadeState& state, const Cascade& cascade)
{
    float* const io[1] = { data };
    CascadeState* const states[1] = { &state };
    runCascade<1> (n, io, states, cascade);
}

// Double samples skip the narrowing to float on output.
void CascadeState::processMono (int n, double* data, CascadeState& state, const Cascade& cascade)
{
    double* const io[1] = { data };
    CascadeState* const states[1] = { &state };
    runCascade<1> (n, io, states, cascade);
}

// a belongs to left and b to right. They must be separate objects: both are stored after the run,
// so with a shared one b's values would replace a's.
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
