#include "amp/graph/KVAmpFilter.h"

#include "amp/graph/FilterDesignScope.h"
#include "shared/KVBuildWorker.h"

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
    playing = currentSettings();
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

bool KVAmpFilter::Settings::operator== (const Settings& o) const
{
    return kind == o.kind && order == o.order && sampleRate == o.sampleRate && frequency == o.frequency
        && q == o.q && gainDb == o.gainDb;
}

KVAmpFilter::Settings KVAmpFilter::currentSettings() const
{
    return { kind, order, sampleRate, frequency.load(), q.load(), gainDb.load() };
}

void KVAmpFilter::publish()
{
    // Inside a design scope the worker designs the settings stored now (or
    // newer ones, if more changes come before it runs) and moves the version
    // once the design is there; a full queue leaves the design to the block.
    if (auto* worker = FilterDesignScope::designWorker(); worker != nullptr && kind != bandPass && filter != nullptr)
    {
        designsAsked.fetch_add (1, std::memory_order_relaxed);
        if (worker->post ([this] { prepareDesign(); }))
            return;
        designsAsked.fetch_sub (1, std::memory_order_relaxed);
    }
    requestedVersion.fetch_add (1, std::memory_order_release);
}

void KVAmpFilter::prepareDesign()
{
    auto& next = prepared.toWrite();
    next.settings = currentSettings();
    next.usable = designInto (next);
    prepared.publish();
    designsHanded.fetch_add (1, std::memory_order_release);
    requestedVersion.fetch_add (1, std::memory_order_release);
}

bool KVAmpFilter::designInto (PreparedDesign& out) const
{
    const auto& s = out.settings;
    if (isRBJ())
        return static_cast<const BiquadFilter&> (*filter).designInto ((RBJFilterType) s.kind, s.sampleRate, s.frequency,
                                                                     s.q, s.gainDb, out.section);
    const auto& lhp = static_cast<const KVAmpLHPFilter&> (*filter);
    out.params = lhp.paramsFor (s.sampleRate, s.frequency, s.q, 0.0, s.order);
    lhp.designInto (out.params, out.cascade);
    return true;
}

void KVAmpFilter::takePreparedDesign (const PreparedDesign& d)
{
    if (! d.usable)
        return;   // a design the filter would have ignored: the last one stays
    if (isRBJ())
        static_cast<BiquadFilter&> (*filter).takeDesign (d.section);
    else
        static_cast<KVAmpLHPFilter&> (*filter).takeDesign (d.params, d.cascade);
}

void KVAmpFilter::takeOverSettings()
{
    const unsigned version = requestedVersion.load (std::memory_order_acquire);
    if (version == appliedVersion)
        return;
    appliedVersion = version;
    if (kind == bandPass)
        return;
    // A design handed over is taken as it is when it was made for the
    // settings now asked for, or when a newer one is still being made (the
    // worker read the settings while they changed; its next design follows).
    // Anything else is designed here.
    const bool moreComing = designsAsked.load (std::memory_order_relaxed) != designsHanded.load (std::memory_order_acquire);
    const auto* handed = prepared.takeLatest();
    if (handed != nullptr && (moreComing || handed->settings == currentSettings()))
    {
        takePreparedDesign (*handed);
        if (handed->usable)
            playing = handed->settings;
    }
    else if (! moreComing)
    {
        // The newest design may already be playing: taken at an earlier block
        // while the worker had still to count it as handed.
        const auto wanted = currentSettings();
        if (playing == wanted)
            return;
        ++designsAtBlock;
        applySettings();
    }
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

float KVAmpFilter::frequencyFromControls() const
{
    float f = baseFrequency;
    for (const auto& b : freqBindings)
        f += b.curve.geometric (b.knob->getValue()) - b.curve.y1;
    return f;
}

float KVAmpFilter::gainFromControls() const
{
    float d = baseGainDb;
    for (const auto& b : gainBindings)
        d += b.curve.linear (b.knob->getValue());
    return d;
}

float KVAmpFilter::qFromControls() const
{
    float value = baseQ;
    for (const auto& b : qBindings)
        value += b.curve.geometric (b.knob->getValue()) - b.curve.y1;
    return value;
}

void KVAmpFilter::updateFreqFromControls()
{
    changeFreq (frequencyFromControls());
}

void KVAmpFilter::updateGainFromControls()
{
    gainDb = gainFromControls();
    publish();
}

void KVAmpFilter::updateQFromControls()
{
    changeQ (qFromControls());
}

void KVAmpFilter::refreshFromControls()
{
    // One change of all three: one design where designs are prepared.
    frequency = std::clamp (frequencyFromControls(), 20.0f, 20000.0f);
    gainDb = gainFromControls();
    q = qFromControls();
    publish();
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
