#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/FilterDesignScope.h"

#include <algorithm>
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
    std::lock_guard<std::mutex> builders (buildLock);
    build (sampleRate);
}

void KVGuitarAmpDouble::prepareChannels()
{
    std::lock_guard<std::mutex> builders (buildLock);
    if (channels == nullptr)
        build (sampleRate);
}

void KVGuitarAmpDouble::prepareWhenChosen()
{
    std::lock_guard<std::mutex> builders (buildLock);
    rateGiven = true;
    if (channels == nullptr && tablesWanted.load())
        build (sampleRate);
}

KVGuitarAmpDouble::~KVGuitarAmpDouble()
{
    startedTables.store (nullptr);
    tables.reset();
    children.clear();
    channels.reset();
    incoming.reset();
    retired.reset();
}

void KVGuitarAmpDouble::build (float rate)
{
    // The set is built and settled where the audio thread cannot see it,
    // outside any lock it takes: a head chosen while playing is built on the
    // build worker for hundreds of milliseconds (its tables read, its stages
    // settled), and the audio thread only ever tries the rebuild lock, which
    // is held here just for the swaps.
    retireChannels();
    const unsigned values = valueChanges.load();
    auto set = std::make_unique<DoubleHeadChannels> (rate, channelIndex.load());
    applyStoredValues (*set);
    set->ch1->jumpGainsToTargets();
    takeover.setSampleRate (rate);
    std::unique_ptr<TriodeTableCache> cache;
    if (tablesWanted.load())
        cache = startTablesFor (*set, rate);
    int settled = notSettled;
    // An offline render settles them in its first block, once every table
    // has arrived, whether it was read or computed: the same sound on every run.
    if (! (tablesWanted.load() && waitsForTables.load()))
    {
        if (cache != nullptr)
            cache->waitForReads (tableReadWaitMs);
        settled = settleSet (*set, cache.get());
    }
    publish (std::move (set), std::move (cache), settled, values);
}

void KVGuitarAmpDouble::retireChannels()
{
    // The table workers and the old set point at the old channels: let them
    // finish and drop them first. The tables do not depend on the rate, so
    // those already read serve the new stages.
    if (tables != nullptr)
    {
        startedTables.store (nullptr);
        loadedTables = tables->finishAndTakeTables();
    }
    std::unique_ptr<TriodeTableCache> oldTables;
    std::unique_ptr<DoubleHeadChannels> oldSets[3];
    {
        std::lock_guard<std::mutex> lock (rebuildLock);
        built = false;
        oldTables = std::move (tables);
        children.clear();
        oldSets[0] = std::move (channels);
        oldSets[1] = std::move (incoming);
        oldSets[2] = std::move (retired);
        takeoverReady = false;
        takingOver = false;
        tookOver = false;
    }
}

int KVGuitarAmpDouble::settleSet (DoubleHeadChannels& set, TriodeTableCache* cache)
{
    // A stage solving from its table rests at another point than one solving
    // directly (above all at other rates than the tables were made for):
    // settled before its table reaches it, it would jump to the other point
    // when the table takes over, a click from an instance that plays nothing.
    // So the channels are settled with the tables they have, which the first
    // block of the settling hands them. Tables that arrive later are kept
    // from the settled stages: a set settled on them takes over with a
    // crossfade (see prepareTakeover).
    const int arrived = cache != nullptr ? cache->holdLaterTables() : 0;
    set.settle();
    return arrived;
}

void KVGuitarAmpDouble::publish (std::unique_ptr<DoubleHeadChannels> set, std::unique_ptr<TriodeTableCache> cache,
                                 int settled, unsigned values)
{
    std::lock_guard<std::mutex> lock (rebuildLock);
    channels = std::move (set);
    addSubProcessor (channels->channelSet.get());
    if (cache != nullptr)
        installTables (std::move (cache));
    settledWithTables = settled;
    valuesWhenSettled = values;
    heard.store (false, std::memory_order_relaxed);
    // What was set while the set was being built: the setters found no
    // channels and left the values stored.
    pendingChanges.store (0);
    if (valueChanges.load() != values)
        applyStoredValues (*channels);
    ++buildCount;
    built = true;
}

void KVGuitarAmpDouble::settleChannels()
{
    // The set that plays, settled again: under the rebuild lock, or on the
    // audio thread of an offline render.
    valuesWhenSettled = valueChanges.load();
    settledWithTables = settleSet (*channels, tables.get());
}

void KVGuitarAmpDouble::settleAfterChanges()
{
    // Stages settled at rest with other knobs and modes are charged for
    // those: a note on the first frame would open up to 0.6 dB louder and
    // unlike the same note later for some 50 ms.
    tryApplyPending();
    std::lock_guard<std::mutex> builders (buildLock);
    std::lock_guard<std::mutex> lock (rebuildLock);
    if (channels == nullptr || settledWithTables.load() == notSettled || valueChanges.load() == valuesWhenSettled.load())
        return;
    channels->ch1->jumpGainsToTargets();
    settleChannels();
}

void KVGuitarAmpDouble::applyStoredValues (DoubleHeadChannels& set)
{
    for (int channel = 0; channel < 3; ++channel)
    {
        for (int k = 0; k < numKnobs; ++k)
            applyKnobTo (set, channel, (Knob) k, knobs[(size_t) channel][(size_t) k].load());
        applyModeTo (set, channel, modes[(size_t) channel].load());
    }
    set.channelSet->setActiveNode (channelIndex.load());
}

void KVGuitarAmpDouble::prepareTakeover (const TriodeTableCache& cache, float rate)
{
    // On the worker whose table came last, while the head plays on: the
    // cache (and with it this worker) is finished before any rebuild
    // touches the channels, so nothing here needs the rebuild lock.
    auto next = std::make_unique<DoubleHeadChannels> (rate, channelIndex.load());
    valuesInIncoming = valueChanges.load();
    applyStoredValues (*next);
    next->ch1->jumpGainsToTargets();
    cache.handTablesTo (next->tableUsers());
    if (cache.isStopping())
        return;   // the head goes away or is rebuilt: no need to settle
    next->settle();
    incoming = std::move (next);
    takeoverReady.store (true, std::memory_order_release);
}

void KVGuitarAmpDouble::beginTakeover()
{
    if (takingOver || ! takeoverReady.load (std::memory_order_acquire))
        return;
    // An offline render settled the playing set again on every table since.
    if (settledWithTables.load() >= (int) TriodeTableCache::standardTables().size())
        return;
    std::unique_lock<std::mutex> lock (rebuildLock, std::try_to_lock);
    if (! lock.owns_lock() || channels == nullptr || incoming == nullptr)
        return;
    // What was set while the incoming set was being built and settled.
    if (valueChanges.load() != valuesInIncoming)
        applyStoredValues (*incoming);
    takingOver = true;
    // A set nobody has heard (a head chosen while playing, waiting for its
    // tables before its rack switches to it) has nothing to fade from: the
    // set settled on the tables plays from this block on, and the set that
    // solves its triodes directly never runs.
    if (! heard.load (std::memory_order_relaxed))
        return;
    takeover.start (incoming->channelSet.get(), channels->channelSet.get());
}

template <typename Samples>
void KVGuitarAmpDouble::processTakeover (int numSamples, Samples samples)
{
    if (takeover.isSwitching())
        takeover.process (numSamples, samples);
    else
        incoming->channelSet->process (numSamples, samples);
}

void KVGuitarAmpDouble::finishTakeover()
{
    if (! takingOver || takeover.isSwitching())
        return;
    std::unique_lock<std::mutex> lock (rebuildLock, std::try_to_lock);
    if (! lock.owns_lock())
        return;
    // Pointer moves only: the old set is freed by the next build, off the
    // audio thread.
    std::swap (channels, incoming);
    retired = std::move (incoming);
    children[0] = channels->channelSet.get();
    takeoverReady = false;
    takingOver = false;
    tookOver = true;
}

void KVGuitarAmpDouble::wantTables()
{
    std::lock_guard<std::mutex> builders (buildLock);
    if (tables != nullptr)
        return;
    tablesWanted = true;
    // The channels of a head never chosen before are built here, off the
    // audio thread: a live switch waits until the head is built and ready.
    if (channels == nullptr && rateGiven)
        build (sampleRate);
    else if (channels != nullptr)   // else the build starts them
        startTables (sampleRate);
}

void KVGuitarAmpDouble::startTables (float rate)
{
    auto cache = startTablesFor (*channels, rate);
    std::lock_guard<std::mutex> lock (rebuildLock);
    installTables (std::move (cache));
}

void KVGuitarAmpDouble::installTables (std::unique_ptr<TriodeTableCache> cache)
{
    tables = std::move (cache);
    startedTables.store (tables.get());
    ++tableStarts;
}

std::unique_ptr<TriodeTableCache> KVGuitarAmpDouble::startTablesFor (DoubleHeadChannels& set, float rate)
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
    auto users = set.tableUsers();
    for (size_t job = 0; job < jobs.size(); ++job)
        jobs[job].users = std::move (users[job]);
    auto cache = std::make_unique<TriodeTableCache>();
    const auto* started = cache.get();
    cache->start (std::move (jobs), std::move (loadedTables), [this, rate, started] { prepareTakeover (*started, rate); });
    loadedTables.clear();
    return cache;
}

bool KVGuitarAmpDouble::isReadyToPlay() const
{
    // Every table job has finished: its table is published to the stages'
    // solvers (or there is none to wait for).
    const auto* cache = startedTables.load();
    return built.load() && cache != nullptr && cache->numFinished() >= (int) TriodeTableCache::standardTables().size()
           && (! cache->heldAnyTable() || takeoverReady.load() || tookOver.load());
}

template <typename Samples>
void KVGuitarAmpDouble::processBlock (int numSamples, Samples samples)
{
    if (! buildBeforeFirstBlock())
    {
        silence (numSamples, samples);
        return;
    }
    settleTablesForOfflineRender();
    applyPendingAtBlock();
    beginTakeover();
    finishTakeover();
    if (takingOver)
        processTakeover (numSamples, samples);
    else
        AmpProcessor::process (numSamples, samples);
    heard.store (true, std::memory_order_relaxed);
    finishTakeover();
}

void KVGuitarAmpDouble::process (int numSamples, float* const* channels)
{
    processBlock (numSamples, channels);
}

void KVGuitarAmpDouble::process (int numSamples, float* samples)
{
    processBlock (numSamples, samples);
}

bool KVGuitarAmpDouble::buildBeforeFirstBlock()
{
    if (built.load())
        return true;
    // Only a head played without any preparation gets here unbuilt: the
    // processor prepares the head it plays, and a rack switches to another
    // only once it is built. A build under way on another thread is never
    // waited for: the block is silent.
    std::unique_lock<std::mutex> builders (buildLock, std::try_to_lock);
    if (! builders.owns_lock())
        return false;
    if (! built.load())
        build (sampleRate);
    return true;
}

void KVGuitarAmpDouble::silence (int numSamples, float* samples)
{
    std::fill (samples, samples + numSamples, 0.0f);
}

void KVGuitarAmpDouble::silence (int numSamples, float* const* samples)
{
    for (int c = 0; c < 2; ++c)
        std::fill (samples[c], samples[c] + numSamples, 0.0f);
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
    std::lock_guard<std::mutex> builders (buildLock);
    if (channels != nullptr && std::abs (rate - sampleRate) <= std::numeric_limits<float>::epsilon())
        return;
    sampleRate = rate;
    rateGiven = true;
    // A head never chosen is not built (the costliest part of preparing
    // the rack: a fifth of an instance's start) until it is.
    if (channels != nullptr || tablesWanted.load())
        build (rate);
}

MesaDouble3CH::DualRectifierChannel* KVGuitarAmpDouble::getChannelNode (int channel) const
{
    if (channels == nullptr)
        return nullptr;
    if (channel == 1)
        return channels->ch2.get();
    if (channel == 2)
        return channels->ch3.get();
    return nullptr;
}

void KVGuitarAmpDouble::applyKnob (int channel, Knob knob, float value)
{
    if (channels == nullptr)
        return;   // the build applies the stored value
    applyKnobTo (*channels, channel, knob, value);
    if (takeoverReady.load (std::memory_order_acquire))
        applyKnobTo (*incoming, channel, knob, value);
}

void KVGuitarAmpDouble::applyMode (int channel, int mode)
{
    if (channels == nullptr)
        return;   // the build applies the stored mode
    applyModeTo (*channels, channel, mode);
    if (takeoverReady.load (std::memory_order_acquire))
        applyModeTo (*incoming, channel, mode);
}

void KVGuitarAmpDouble::applyKnobTo (DoubleHeadChannels& set, int channel, Knob knob, float value)
{
    if (channel == 0)
        setChannelKnob (*set.ch1, knob, value);
    else
        setChannelKnob (channel == 1 ? static_cast<MesaDouble3CH::DualRectifierChannel&> (*set.ch2) : *set.ch3, knob, value);
}

void KVGuitarAmpDouble::applyModeTo (DoubleHeadChannels& set, int channel, int mode)
{
    if (channel == 0)
        set.ch1->setMode (mode);
    else
        (channel == 1 ? static_cast<MesaDouble3CH::DualRectifierChannel&> (*set.ch2) : *set.ch3).setMode (mode);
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
    ++valueChanges;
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
    if ((changes & channelChange) != 0 && channels != nullptr)
    {
        channels->channelSet->setActiveNode (channelIndex.load());
        if (takeoverReady.load (std::memory_order_acquire))
            incoming->channelSet->setActiveNode (channelIndex.load());
    }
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
