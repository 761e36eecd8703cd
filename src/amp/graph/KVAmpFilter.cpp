#include "amp/graph/KVAmpFilter.h"

#include <algorithm>

void KVAmpFilter::setupRBJ (int newKind, float rate, float freq, float newQ, float gain)
{
    kind = newKind;
    sampleRate = rate;
    order = 2;
    frequency = baseFrequency = freq;
    q = baseQ = newQ;
    gainDb = baseGainDb = gain;
    filter = std::make_unique<BiquadFilter> (2);
    applySettings();
}

void KVAmpFilter::createButterworth (int newKind, std::unique_ptr<KVAmpLHPFilter> object, float rate, float freq, int newOrder)
{
    sampleRate = rate;
    order = newOrder;
    frequency = baseFrequency = freq;
    q = baseQ = 1.0f;
    gainDb = 0.0f;
    kind = newKind;
    filter = std::move (object);
    applySettings();
}

void KVAmpFilter::createLPF (float rate, float freq, float, int newOrder)
{
    createButterworth (lowPass, std::make_unique<KVAmpLPF>(), rate, freq, newOrder);
}

void KVAmpFilter::createHPF (float rate, float freq, float, int newOrder)
{
    createButterworth (highPass, std::make_unique<KVAmpHPF>(), rate, freq, newOrder);
}

void KVAmpFilter::createBPF (float lowHz, float highHz, int newOrder)
{
    highFrequency = highHz;
    createButterworth (bandPass, std::make_unique<KVAmpBPF>(), 44100.0f, lowHz, newOrder);
}

void KVAmpFilter::applySettings()
{
    if (filter == nullptr)
        return;
    if (isRBJ())
        static_cast<BiquadFilter&> (*filter).prepare ((RBJFilterType) kind, sampleRate, frequency.load(), q.load(), gainDb.load());
    else if (kind == lowPass || kind == highPass)
        static_cast<KVAmpLHPFilter&> (*filter).applyParams (sampleRate, frequency.load(), q.load(), 0.0, order);
    else if (kind == bandPass)
    {
        const float low = frequency.load();
        static_cast<KVAmpLHPFilter&> (*filter).applyParams (sampleRate, (low + highFrequency) * 0.5f, 1.0,
                                                            highFrequency - low, order);
    }
}

void KVAmpFilter::takeOverSettings()
{
    const unsigned version = requestedVersion.load (std::memory_order_acquire);
    if (version == appliedVersion)
        return;
    appliedVersion = version;
    if (kind != bandPass)
        applySettings();
}

void KVAmpFilter::bind (SingleValueControl* knob)
{
    knob->addTarget (this);
}

void KVAmpFilter::addFreqControl (SingleValueControl* knob, GainHelperV2 curve)
{
    freqBindings.push_back ({ knob, curve });
    bind (knob);
    updateFreqFromControls();
}

void KVAmpFilter::addGainControl (SingleValueControl* knob, GainHelperV2 curve)
{
    gainBindings.push_back ({ knob, curve.relative() });
    bind (knob);
    updateGainFromControls();
}

void KVAmpFilter::addQControl (SingleValueControl* knob, GainHelperV2 curve)
{
    qBindings.push_back ({ knob, curve });
    bind (knob);
    updateQFromControls();
}

void KVAmpFilter::setInitFreq (float hz)
{
    baseFrequency = hz;
    updateFreqFromControls();
}

void KVAmpFilter::changeFreq (float hz)
{
    frequency = std::clamp (hz, 20.0f, 20000.0f);
    publish();
}

void KVAmpFilter::changeQ (float newQ)
{
    q = newQ;
    publish();
}

void KVAmpFilter::updateFreqFromControls()
{
    float f = baseFrequency;
    for (const auto& b : freqBindings)
        f += b.curve.geometric (b.knob->getValue()) - b.curve.y1;
    changeFreq (f);
}

void KVAmpFilter::updateGainFromControls()
{
    float d = baseGainDb;
    for (const auto& b : gainBindings)
        d += b.curve.linear (b.knob->getValue());
    gainDb = d;
    publish();
}

void KVAmpFilter::updateQFromControls()
{
    float value = baseQ;
    for (const auto& b : qBindings)
        value += b.curve.geometric (b.knob->getValue()) - b.curve.y1;
    changeQ (value);
}

void KVAmpFilter::refreshFromControls()
{
    updateFreqFromControls();
    updateGainFromControls();
    updateQFromControls();
}

void KVAmpFilter::setSampleRate (float fs)
{
    sampleRate = fs;
    if (filter == nullptr)
        return;
    appliedVersion = requestedVersion.load();
    applySettings();
    filter->reset();
}

void KVAmpFilter::reset()
{
    if (filter == nullptr)
        return;
    // Nothing sounds through a reset: settings asked for before it hold from
    // the next sample, without a glide.
    takeOverSettings();
    filter->reset();
}

void KVAmpFilter::process (int n, float* samples)
{
    takeOverSettings();
    filter->processMono (n, samples);
}

void KVAmpFilter::process (int n, float* const* channels)
{
    takeOverSettings();
    filter->process (n, channels);
}
