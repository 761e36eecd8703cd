/*
 * Turns a list of filter specs into a chain of filters and ties them to knobs. The constructor
 * makes one filter per spec in list order, so specs[i] describes filters[i], and bind() relies on
 * that match. The block owns the filters, while the base class gets raw pointers to them.
 */
#include "amp/double/DualRectifierEQBlock.h"

namespace MesaDouble3CH
{
DualRectifierEQBlock::DualRectifierEQBlock (float rate, const std::vector<EQFilterSpec>& s) : specs (s)
{
    sampleRate = rate;
    for (const auto& spec : specs)
    {
        auto f = std::make_unique<KVAmpFilter>();
        // A low pass takes only its frequency from the spec; q and gainDb are ignored.
        if (spec.kind == KVAmpFilter::lowPass)
            f->createLPF (rate, spec.frequency, 1.0f, 2);
        else
            f->setupRBJ (spec.kind, rate, spec.frequency, spec.q, spec.gainDb);
        // Must come before the move, which leaves f null.
        addSubProcessor (f.get());
        filters.push_back (std::move (f));
    }
}

void DualRectifierEQBlock::bind (SingleValueControl* gain, SingleValueControl* bass, SingleValueControl* mid,
                                 SingleValueControl* treble, SingleValueControl* presence)
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& s = specs[i];
        SingleValueControl* knob = nullptr;
        switch (s.knob)
        {
            case EQKnob::gain: knob = gain; break;
            case EQKnob::bass: knob = bass; break;
            case EQKnob::mid: knob = mid; break;
            case EQKnob::treble: knob = treble; break;
            case EQKnob::presence: knob = presence; break;
            case EQKnob::none: break;
        }
        // Filters without a knob keep the base values set in the constructor.
        if (knob == nullptr)
            continue;
        const float middle = s.knob == EQKnob::gain ? 1.5f : 5.0f;
        // A tone filter with low 9 and high 6 gets -9, 0 and 6 at knob 0, 5 and 10.
        if (s.bindsGain)
            filters[i]->addGainControl (knob, GainHelperV2 (0.0f, middle, 10.0f, s.gains[0], s.gains[1], s.gains[2]));
        if (s.bindsFrequency)
            filters[i]->addFreqControl (knob, GainHelperV2 (0.0f, middle, 10.0f, s.frequencies[0], s.frequencies[1],
                                                            s.frequencies[2]));
    }
}

// Call at most once and after construction: the node lands behind the filters, and the chain
// points at what closingGain owns.
void DualRectifierEQBlock::addClosingGain (float gain)
{
    closingGain = std::make_unique<KVAmpGain>();
    closingGain->setTargetValue (gain);
    addSubProcessor (closingGain.get());
}
} // namespace MesaDouble3CH
