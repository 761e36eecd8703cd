#pragma once

#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVAmpGain.h"

#include <memory>
#include <vector>

namespace MesaDouble3CH
{
/** Which knob a filter's curve follows. */
enum class EQKnob
{
    none,
    gain,
    bass,
    mid,
    treble,
    presence
};

/** One filter of a voicing: its kind and base values, and optionally three
    values of gain and of frequency its knob moves it through. */
struct EQFilterSpec
{
    int kind;
    float frequency;
    float q;
    float gainDb;
    EQKnob knob = EQKnob::none;
    bool bindsGain = false;
    float gains[3] = { 0, 0, 0 };
    bool bindsFrequency = false;
    float frequencies[3] = { 0, 0, 0 };
};

/** A chain of filters run in order, with an optional closing fixed gain. */
class DualRectifierEQBlock : public AmpProcessor
{
public:
    DualRectifierEQBlock (float rate, const std::vector<EQFilterSpec>& specs);

    /** Binds each filter's curves to the knob it names; the pre-EQ curves sit
        at knob positions 0, 1.5 and 10, the tone curves at 0, 5 and 10. */
    void bind (SingleValueControl* gain, SingleValueControl* bass, SingleValueControl* mid, SingleValueControl* treble,
               SingleValueControl* presence);

    /** Adds a fixed gain behind the filters, ramped from unity over 4410 samples. */
    void addClosingGain (float gain);

    KVAmpFilter& filter (size_t index) { return *filters[index]; }
    KVAmpGain* getClosingGain() { return closingGain.get(); }
    size_t size() const { return filters.size(); }

private:
    std::vector<EQFilterSpec> specs;
    std::vector<std::unique_ptr<KVAmpFilter>> filters;
    std::unique_ptr<KVAmpGain> closingGain;
};
} // namespace MesaDouble3CH
