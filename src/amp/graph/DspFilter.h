#pragma once

// Filter objects over the Butterworth designs: parameters, a design and the
// per-channel transposed Direct Form II state, all embedded (nothing allocated while
// processing).

#include "amp/graph/DspButterworth.h"
#include "amp/graph/DspParamInfo.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Dsp
{

class Filter
{
public:
    virtual ~Filter() = default;

    virtual int getKind() const = 0;
    virtual std::string getName() const = 0;
    virtual int getNumParams() const = 0;
    /** Throws std::logic_error "invalid usage of ParamInfo" outside 0..getNumParams()-1. */
    virtual ParamInfo getParamInfo (int index) const = 0;
    virtual std::vector<PoleZeroEntry> getPoleZeros() const = 0;
    virtual complex_t response (double normalizedFrequency) const = 0;
    virtual int getNumChannels() const = 0;
    virtual void reset() = 0;
    virtual void process (int numSamples, float* const* channels) = 0;
    virtual void process (int numSamples, double* const* channels) = 0;
    virtual void processMono (int numSamples, float* samples) = 0;
    virtual void process (float& left, float& right) = 0;

    /** Every description's default value. */
    Params getDefaultParams() const
    {
        Params p;
        for (int i = 0; i < getNumParams(); ++i)
            p[i] = getParamInfo (i).defaultValue;
        return p;
    }

    /** The index holding a parameter identity, searched from the last; -1 if none. */
    int findParamIndex (int paramId) const
    {
        for (int i = getNumParams() - 1; i >= 0; --i)
            if (getParamInfo (i).paramId == paramId)
                return i;
        return -1;
    }

    const Params& getParams() const { return params; }

    void setParams (const Params& p)
    {
        params = p;
        doSetParams (p);
    }

    /** Makes the design the parameters give into `out` and touches nothing
        of this filter's: a thread other than the processing one designs
        while the filter plays on. */
    virtual void designInto (const Params& p, Cascade& out) const = 0;

    /** As setParams, with the design designInto made for these parameters:
        no design work here. */
    void setParamsDesigned (const Params& p, const Cascade& designed)
    {
        params = p;
        doTakeDesign (p, designed);
    }

protected:
    virtual void doSetParams (const Params& p) = 0;
    virtual void doTakeDesign (const Params& p, const Cascade& designed) = 0;

    Params params;
};

/** The state of one channel. The first section runs in Direct Form II and
    adds an offset of alternating sign to its recursion against denormals:
    the rounding of its output keeps a floor far below hearing under which
    no later node of a decaying tail falls into denormals. The later
    sections run in transposed Direct Form II, whose output waits on one
    multiply and one add of its input instead of the recursion's four.

    The sample loops run the whole cascade per sample with the coefficients
    and states in locals, for the stage counts the designs make (1 to 6), so
    that the states stay in registers and the next sample's first sections
    overlap this sample's last in the processor. */
struct CascadeState
{
    /** The first section keeps its last two recursion values, the others
        their two transposed states. */
    struct Section { double s1 = 0.0, s2 = 0.0; };

    double denormalOffset = 1e-8;
    std::array<Section, Cascade::maxStages> sections {};

    void reset()
    {
        for (auto& s : sections)
            s = Section();
    }

    static double tickFirst (double x, double offset, const BiquadStage& c, double& w1, double& w2)
    {
        const double w = (x + offset) - (c.a1 * w1 + c.a2 * w2);
        const double y = c.b0 * w + c.b1 * w1 + c.b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }

    static double tick (double x, const BiquadStage& c, double& s1, double& s2)
    {
        const double y = c.b0 * x + s1;
        s1 = (s2 + c.b1 * x) - c.a1 * y;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    double process (double x, const Cascade& cascade)
    {
        denormalOffset = -denormalOffset;
        const int count = cascade.getNumStages();
        if (count == 0)
            return x;
        double out = tickFirst (x, denormalOffset, cascade[0], sections[0].s1, sections[0].s2);
        for (int i = 1; i < count; ++i)
            out = tick (out, cascade[i], sections[(size_t) i].s1, sections[(size_t) i].s2);
        return out;
    }

    /** One channel in place. */
    static void processMono (int numSamples, float* data, CascadeState& state, const Cascade& cascade);
    static void processMono (int numSamples, double* data, CascadeState& state, const Cascade& cascade);

    /** Two channels in place through the same cascade, each with its own
        state and exactly the arithmetic of process() above. */
    static void processPair (int numSamples, float* left, float* right, CascadeState& a, CascadeState& b,
                             const Cascade& cascade);
    static void processPair (int numSamples, double* left, double* right, CascadeState& a, CascadeState& b,
                             const Cascade& cascade);
};

struct DirectFormII {};

namespace Butterworth
{
namespace Design
{

ParamInfo sampleRateInfo();
ParamInfo orderInfo (int maxOrder);
ParamInfo frequencyInfo (const char* name);
ParamInfo qInfo();
ParamInfo bandwidthInfo();

template <int MaxOrder>
struct LowPass : LowPassBase
{
    static constexpr int maxOrder = MaxOrder;
    static int getKind() { return 0; }
    static std::string getName() { return "Butterworth Low Pass"; }
    static ParamInfo getParamInfo (int index)
    {
        switch (index)
        {
            case 0: return sampleRateInfo();
            case 1: return orderInfo (MaxOrder);
            case 2: return frequencyInfo ("Cutoff Frequency");
            case 3: return qInfo();
            default: return ParamInfo();
        }
    }
};

template <int MaxOrder>
struct HighPass : HighPassBase
{
    static constexpr int maxOrder = MaxOrder;
    static int getKind() { return 1; }
    static std::string getName() { return "Butterworth High Pass"; }
    static ParamInfo getParamInfo (int index) { return LowPass<MaxOrder>::getParamInfo (index); }
};

/** The low-pass and high-pass whose cut-off is their -3 dB point at every
    order and Q: the prototype's pairs lie on a circle of radius sqrt(2) and
    its q pair moves with Q, so unscaled its corner wanders by up to sqrt(2).
    The EQ's cut bands use these; the amplifier's filters keep the plain ones. */
template <int MaxOrder>
struct CornerLowPass : LowPass<MaxOrder>
{
    CornerLowPass() { this->cornerAtCutoff = true; }
};

template <int MaxOrder>
struct CornerHighPass : HighPass<MaxOrder>
{
    CornerHighPass() { this->cornerAtCutoff = true; }
};

template <int MaxOrder>
struct BandPass : BandPassBase
{
    static constexpr int maxOrder = MaxOrder;
    static int getKind() { return 1; }
    static std::string getName() { return "Butterworth Band Pass"; }
    static ParamInfo getParamInfo (int index)
    {
        switch (index)
        {
            case 0: return sampleRateInfo();
            case 1: return orderInfo (MaxOrder);
            case 2: return frequencyInfo ("Center Frequency");
            case 3: return bandwidthInfo();
            default: return ParamInfo();
        }
    }
};

} // namespace Design
} // namespace Butterworth

template <class DesignClass>
class FilterDesignBase : public Filter
{
public:
    int getKind() const override { return DesignClass::getKind(); }
    std::string getName() const override { return DesignClass::getName(); }
    int getNumParams() const override { return 4; }
    ParamInfo getParamInfo (int index) const override { return DesignClass::getParamInfo (index); }
    std::vector<PoleZeroEntry> getPoleZeros() const override { return design.getPoleZeros(); }
    complex_t response (double f) const override { return design.response (f); }
    const DesignClass& getDesign() const { return design; }

    void designInto (const Params& p, Cascade& out) const override
    {
        DesignClass made;
        setup (made, p);
        out.copyStagesFrom (made);
    }

protected:
    static void setup (DesignClass& d, const Params& p)
    {
        // Orders outside the description's range would not fit the embedded storage.
        int order = (int) p[1];
        order = order < 1 ? 1 : (order > DesignClass::maxOrder ? DesignClass::maxOrder : order);
        d.setup (order, p[0], p[2], p[3]);
    }

    void doSetParams (const Params& p) override { setup (design, p); }
    void doTakeDesign (const Params&, const Cascade& designed) override { design.copyStagesFrom (designed); }

    DesignClass design;
};

template <class DesignClass, int Channels = 2, class StateType = DirectFormII>
class FilterDesign : public FilterDesignBase<DesignClass>
{
public:
    int getNumChannels() const override { return Channels; }

    void reset() override
    {
        for (auto& s : states)
            s.reset();
    }

    void process (int numSamples, float* const* channels) override { processPlain (numSamples, channels); }
    void process (int numSamples, double* const* channels) override { processPlain (numSamples, channels); }
    void processMono (int numSamples, float* samples) override { processChannel (0, numSamples, samples); }

    void process (float& left, float& right) override
    {
        left = (float) states[0].process ((double) left, this->design);
        right = (float) states[Channels > 1 ? 1 : 0].process ((double) right, this->design);
    }

    /** One channel in place through its own state. */
    template <typename Sample>
    void processChannel (int channel, int numSamples, Sample* data)
    {
        if (numSamples > 0)
            CascadeState::processMono (numSamples, data, states[(size_t) channel], this->design);
    }

protected:
    template <typename Sample>
    void processPlain (int numSamples, Sample* const* channels)
    {
        if constexpr (Channels == 2)
        {
            if (numSamples > 0)
                CascadeState::processPair (numSamples, channels[0], channels[1], states[0], states[1], this->design);
        }
        else
        {
            for (int c = 0; c < Channels; ++c)
                processChannel (c, numSamples, channels[c]);
        }
    }

    std::array<CascadeState, Channels> states {};
};

/** Glides every parameter change over transitionLength samples; the first
    set applies at once. A change is designed once, where it is set (or on
    another thread, and taken with setParamsDesigned); the glide moves the coefficients on a straight line from those heard when
    the change came to the new design's, so processing never designs (a
    design per sample cost the audio thread more than the filtering). Once
    the glide ends the new design itself plays. */
template <class DesignClass, int Channels = 2, class StateType = DirectFormII>
class SmoothedFilterDesign : public FilterDesign<DesignClass, Channels, StateType>
{
public:
    explicit SmoothedFilterDesign (int transitionSamples = 2048) : transitionLength (transitionSamples) {}

    void process (int numSamples, float* const* channels) override { processBlock (numSamples, channels, Channels); }
    using FilterDesign<DesignClass, Channels, StateType>::process;

    /** Clears the states and ends a running transition: the design last set
        holds from the next sample. */
    void reset() override
    {
        FilterDesign<DesignClass, Channels, StateType>::reset();
        if (transitionLeft > 0)
        {
            transitionLeft = 0;
            transitionParams = this->params;
        }
    }

    void processMono (int numSamples, float* samples) override
    {
        float* const channels[1] = { samples };
        processBlock (numSamples, channels, 1);
    }

    int getTransitionLeft() const { return transitionLeft; }
    /** The parameters the glide has reached, on the line from where it started. */
    const Params& getTransitionParams() const { return transitionParams; }
    /** Designs made in this filter since construction: one per parameter
        set, none for a design taken with setParamsDesigned. */
    unsigned getDesignsMade() const { return this->design.getLayoutsMade(); }

protected:
    void doSetParams (const Params& p) override
    {
        startGlide (p);
        FilterDesignBase<DesignClass>::setup (this->design, p);
    }

    void doTakeDesign (const Params& p, const Cascade& designed) override
    {
        startGlide (p);
        this->design.copyStagesFrom (designed);
    }

private:
    /** Before the new design replaces the one heard. */
    void startGlide (const Params& p)
    {
        if (transitionLeft < 0)
        {
            transitionLeft = 0;
            transitionParams = p;
        }
        else
        {
            // The glide starts from what is heard now: the running glide's
            // coefficients, or the settled design.
            if (transitionLeft > 0)
                glideFrom = gliding;
            else
                glideFrom = this->design;
            gliding = glideFrom;
            glideDone = 0;
            transitionLeft = transitionLength;
        }
    }

    void processBlock (int numSamples, float* const* channels, int numChannels)
    {
        if (numSamples <= 0)
            return;
        // Before the first parameter set there is no transition (-1).
        const int n = std::max (0, std::min (transitionLeft, numSamples));
        if (n > 0)
        {
            const double share = (double) n / transitionLeft;
            for (int i = 0; i < 4; ++i)
                transitionParams[i] += (this->params[i] - transitionParams[i]) * share;
            const double step = 1.0 / transitionLength;
            for (int j = 0; j < n; ++j)
            {
                ++glideDone;
                gliding.setBetween (glideFrom, this->design, glideDone * step);
                for (int c = numChannels - 1; c >= 0; --c)
                    channels[c][j] = (float) this->states[(size_t) c].process ((double) channels[c][j], gliding);
            }
            transitionLeft -= n;
            if (transitionLeft == 0)
                transitionParams = this->params;
        }
        if (numChannels == 2)
        {
            float* const rest[2] = { channels[0] + n, channels[1] + n };
            this->processPlain (numSamples - n, rest);
        }
        else
            this->processChannel (0, numSamples - n, channels[0] + n);
    }

    Params transitionParams;
    Cascade glideFrom, gliding;
    int glideDone = 0;
    int transitionLength;
    int transitionLeft = -1;
};

} // namespace Dsp
