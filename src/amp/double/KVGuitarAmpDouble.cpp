#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/FilterDesignScope.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
    template <typename Channel>
    void setChannelKnob (Channel& node, KVGuitarAmpDouble::Knob knob, float value)
    {
        switch (knob)
        {
            case KVGuitarAmpDouble::gain: node.setGain (value); break;
            case KVGuitarAmpDouble::master: node.setMaster (value); break;
            case KVGuitarAmpDouble::bass: node.setBass (value); break;
            case KVGuitarAmpDouble::mid: node.setMid (value); break;
            case KVGuitarAmpDouble::treble: node.setTreble (value); break;
            case KVGuitarAmpDouble::presence: node.setPresence (value); break;
            case KVGuitarAmpDouble::numKnobs: break;
        }
    }
} // namespace

KVGuitarAmpDouble::KVGuitarAmpDouble (bool loadTablesNow) : tablesWanted (loadTablesNow)
{
    for (auto& channel : knobs)
        for (int k = 0; k < numKnobs; ++k)
            channel[(size_t) k].store (k == gain ? 10.0f : 5.0f);
    for (auto& m : modes)
        m.store (0);
    sampleRate = 44100.0f;
    // A rack's head (its tables read when it is chosen) is built at the rate
    // its rack is prepared at, not at a default rate first and again then.
    if (! loadTablesNow)
        return;
    std::lock_guard<std::mutex> lock (rebuildLock);
    build (sampleRate);
}

void KVGuitarAmpDouble::prepareChannels()
{
    std::lock_guard<std::mutex> lock (rebuildLock);
    if (ch1 == nullptr)
        build (sampleRate);
}

void KVGuitarAmpDouble::prepareWhenChosen()
{
    std::lock_guard<std::mutex> lock (rebuildLock);
    rateGiven = true;
    if (ch1 == nullptr && tablesWanted.load())
        build (sampleRate);
}

KVGuitarAmpDouble::~KVGuitarAmpDouble()
{
    startedTables.store (nullptr);
    tables.reset();
    children.clear();
    channelSet.reset();
}

void KVGuitarAmpDouble::build (float rate)
{
    // The table workers and the old set point at the old channels: let them
    // finish and drop them first. The tables do not depend on the rate, so
    // those already read serve the new stages.
    if (tables != nullptr)
        loadedTables = tables->finishAndTakeTables();
    startedTables.store (nullptr);
    tables.reset();
    children.clear();
    channelSet.reset();
    ch3 = std::make_unique<MesaDouble3CH::DualRectifierCh3> (rate);
    ch2 = std::make_unique<MesaDouble3CH::DualRectifierCh2> (rate);
    ch1 = std::make_unique<MesaDouble3CH::DualRectifierCh1> (rate);
    channelSet = std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { ch1.get(), ch2.get(), ch3.get() });
    channelSet->setActiveNode (channelIndex.load());
    addSubProcessor (channelSet.get());
    for (int channel = 0; channel < 3; ++channel)
    {
        for (int k = 0; k < numKnobs; ++k)
            applyKnob (channel, (Knob) k, knobs[(size_t) channel][(size_t) k].load());
        applyMode (channel, modes[(size_t) channel].load());
    }
    ch1->jumpGainsToTargets();
    settledWithTables = notSettled;
    if (tablesWanted.load())
        startTables();
    // An offline render settles them in its first block, once every table
    // has arrived, whether it was read or computed: the same sound on every run.
    if (! (tablesWanted.load() && waitsForTables.load()))
    {
        if (tables != nullptr)
            tables->waitForReads (tableReadWaitMs);
        settleChannels();
    }
    ++buildCount;
    built = true;
}

void KVGuitarAmpDouble::settleChannels()
{
    // A stage solving from its table rests at another point than one solving
    // directly (above all at other rates than the tables were made for):
    // settled before its table reaches it, it would jump to the other point
    // when the table takes over, a click from an instance that plays nothing.
    // So the channels are settled with the tables they have, which the first
    // block of the settling hands them.
    const auto* cache = startedTables.load();
    settledWithTables = cache != nullptr ? cache->numFinished() : 0;
    ch1->settle();
    ch2->settle();
    ch3->settle();
}

void KVGuitarAmpDouble::wantTables()
{
    std::lock_guard<std::mutex> lock (rebuildLock);
    if (tables == nullptr)
    {
        tablesWanted = true;
        // The channels of a head never chosen before are built here, off
        // the audio thread: a live switch waits until the head is ready.
        if (ch1 == nullptr && rateGiven)
            build (sampleRate);
        else if (ch1 != nullptr)   // else the build starts them
            startTables();
    }
}

void KVGuitarAmpDouble::startTables()
{
    using namespace MesaDouble3CH;
    // One table per stage kind, made for the stage at 44100 Hz whatever the
    // current rate, so that a table file is the same whoever writes it.
    const auto circuitAt44k = [] (auto&& stage) { return stage.circuit; };
    const auto& specs = TriodeTableCache::standardTables();
    const auto* model = &params_triodek_model::array_params_triodek_struct[1];
    std::vector<TriodeTableCache::Job> jobs {
        { specs[0], model, circuitAt44k (Ch1V1aCln (44100.0f, false)), {} },
        { specs[1], model, circuitAt44k (Ch1V1aPsh (44100.0f, false)), {} },
        { specs[2], model, circuitAt44k (Ch1V2aCln (44100.0f, false)), {} },
        { specs[3], model, circuitAt44k (Ch1V2aPsh (44100.0f, false)), {} },
        { specs[4], model, circuitAt44k (Ch3V1a (44100.0f, false, false)), {} },
        { specs[5], model, circuitAt44k (Ch3V2a (44100.0f, false)), {} },
    };
    for (int k = 0; k < 2; ++k)
    {
        jobs[0].users.push_back (&ch1->cleanChain.v1a[k].solver);
        jobs[1].users.push_back (&ch1->pushedChain.v1a[k].solver);
        jobs[2].users.push_back (&ch1->cleanChain.v2a[k].solver);
        jobs[3].users.push_back (&ch1->pushedChain.v2a[k].solver);
        for (DualRectifierChannel* channel : { static_cast<DualRectifierChannel*> (ch2.get()),
                                               static_cast<DualRectifierChannel*> (ch3.get()) })
        {
            jobs[4].users.push_back (&channel->getCore().getFirstStage (k).solver);
            jobs[5].users.push_back (&channel->getCore().getSecondStage (k).solver);
        }
    }
    tables = std::make_unique<TriodeTableCache>();
    tables->start (std::move (jobs), std::move (loadedTables));
    startedTables.store (tables.get());
    loadedTables.clear();
    ++tableStarts;
}

bool KVGuitarAmpDouble::isReadyToPlay() const
{
    // Every table job has finished: its table is published to the stages'
    // solvers (or there is none to wait for).
    const auto* cache = startedTables.load();
    return cache != nullptr && cache->numFinished() >= (int) TriodeTableCache::standardTables().size();
}

void KVGuitarAmpDouble::process (int numSamples, float* const* channels)
{
    buildBeforeFirstBlock();
    settleTablesForOfflineRender();
    applyPendingAtBlock();
    AmpProcessor::process (numSamples, channels);
}

void KVGuitarAmpDouble::process (int numSamples, float* samples)
{
    buildBeforeFirstBlock();
    settleTablesForOfflineRender();
    applyPendingAtBlock();
    AmpProcessor::process (numSamples, samples);
}

void KVGuitarAmpDouble::buildBeforeFirstBlock()
{
    // Only a head played without any preparation gets here unbuilt: the
    // processor prepares its channels before the host's first block.
    if (! built.load())
        prepareChannels();
}

void KVGuitarAmpDouble::settleTablesForOfflineRender()
{
    const bool offline = waitsForTables.load();
    if (offline && tableStarts.load() != tablesSettled)
    {
        // Only a rebuild, which never runs with the audio, destroys the cache:
        // it stays valid after the lock, and the wait leaves the lock free for
        // the knobs.
        const TriodeTableCache* cache = nullptr;
        {
            std::lock_guard<std::mutex> lock (rebuildLock);
            cache = tables.get();
            tablesSettled = tableStarts.load();
        }
        if (cache != nullptr)
            cache->waitForAll (offlineTableWaitMs);
    }
    // Channels an offline build left to this block, or settled before tables
    // that the render has waited for since, settle now with every table.
    const auto* cache = startedTables.load();
    const int arrived = cache != nullptr ? cache->numFinished() : 0;
    if (settledWithTables.load() == notSettled || (offline && arrived > settledWithTables.load()))
        settleChannels();
}

void KVGuitarAmpDouble::setSampleRate (float rate)
{
    if (! std::isfinite (rate) || rate <= 0.0f)
        return;
    std::lock_guard<std::mutex> lock (rebuildLock);
    if (ch1 != nullptr && std::abs (rate - sampleRate) <= std::numeric_limits<float>::epsilon())
        return;
    sampleRate = rate;
    rateGiven = true;
    // A head never chosen is not built (the costliest part of preparing
    // the rack: a fifth of an instance's start) until it is.
    if (ch1 != nullptr || tablesWanted.load())
        build (rate);
}

MesaDouble3CH::DualRectifierChannel* KVGuitarAmpDouble::getChannelNode (int channel) const
{
    if (channel == 1)
        return ch2.get();
    if (channel == 2)
        return ch3.get();
    return nullptr;
}

void KVGuitarAmpDouble::applyKnob (int channel, Knob knob, float value)
{
    if (ch1 == nullptr)
        return;   // the build applies the stored value
    if (channel == 0)
        setChannelKnob (*ch1, knob, value);
    else if (auto* node = getChannelNode (channel))
        setChannelKnob (*node, knob, value);
}

void KVGuitarAmpDouble::applyMode (int channel, int mode)
{
    if (ch1 == nullptr)
        return;   // the build applies the stored mode
    if (channel == 0)
        ch1->setMode (mode);
    else if (auto* node = getChannelNode (channel))
        node->setMode (mode);
}

void KVGuitarAmpDouble::setKnob (int channel, Knob knob, float value)
{
    if (channel < 0 || channel > 2 || knob < 0 || knob >= numKnobs || ! std::isfinite (value))
        return;
    knobs[(size_t) channel][(size_t) knob].store (value);
    requestApply (knobChange (channel, knob));
}

void KVGuitarAmpDouble::setMode (int channel, int mode)
{
    if (channel < 0 || channel > 2)
        return;
    modes[(size_t) channel].store (juce::jlimit (0, channel == 0 ? 1 : 2, mode));
    requestApply (modeChange (channel));
}

void KVGuitarAmpDouble::setChannel (int index)
{
    channelIndex.store (juce::jlimit (0, 2, index));
    requestApply (channelChange);
}

void KVGuitarAmpDouble::requestApply (std::uint32_t changes)
{
    pendingChanges.fetch_or (changes, std::memory_order_acq_rel);
    // The block that applies it later posts the designs where this setter
    // would have.
    if (! tryApplyPending())
        pendingDesignWorker.store (FilterDesignScope::designWorker());
}

bool KVGuitarAmpDouble::tryApplyPending()
{
    // A rebuild holds the lock while it replaces the channels (or another
    // thread's setter while it applies); the audio thread must not wait for
    // either, and what it could not apply stays marked for the next block.
    std::unique_lock<std::mutex> lock (rebuildLock, std::try_to_lock);
    if (! lock.owns_lock())
        return false;
    const std::uint32_t changes = pendingChanges.exchange (0, std::memory_order_acq_rel);
    for (int channel = 0; channel < 3; ++channel)
    {
        for (int k = 0; k < numKnobs; ++k)
            if ((changes & knobChange (channel, (Knob) k)) != 0)
                applyKnob (channel, (Knob) k, knobs[(size_t) channel][(size_t) k].load());
        if ((changes & modeChange (channel)) != 0)
            applyMode (channel, modes[(size_t) channel].load());
    }
    if ((changes & channelChange) != 0 && channelSet != nullptr)
        channelSet->setActiveNode (channelIndex.load());
    return true;
}

void KVGuitarAmpDouble::applyPendingAtBlock()
{
    if (pendingChanges.load (std::memory_order_acquire) == 0)
        return;
    std::optional<FilterDesignScope> designsElsewhere;
    if (auto* worker = pendingDesignWorker.load())
        designsElsewhere.emplace (*worker);
    tryApplyPending();
}

float KVGuitarAmpDouble::getKnob (int channel, Knob knob) const
{
    return knobs[(size_t) juce::jlimit (0, 2, channel)][(size_t) juce::jlimit (0, numKnobs - 1, (int) knob)].load();
}

int KVGuitarAmpDouble::getMode (int channel) const
{
    return modes[(size_t) juce::jlimit (0, 2, channel)].load();
}
