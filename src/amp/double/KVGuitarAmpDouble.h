#pragma once

#include "amp/double/DoubleHeadChannels.h"
#include "amp/graph/AudioNodeSwitcher.h"
#include "amp/graph/TriodeTableCache.h"

class KVBuildWorker;

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

/** The three-channel head whose triode stages are wave-digital-filter trees.
    It keeps every knob, mode and the channel choice so that it can rebuild its
    channels for a new sample rate, and switches channels with a crossfade.

    Threads: the knob, mode and channel setters may be called from any
    thread, the audio thread included, and never wait: each stores its value
    and applies it at once if no rebuild holds the channels, else the next
    block applies it (a rebuild applies every stored value anyway). Inside a
    FilterDesignScope the filters they move are designed on the build worker,
    also when the apply is left to the next block. setSampleRate and reset
    belong to the owner while audio is stopped; process runs on the audio
    thread. */
class KVGuitarAmpDouble : public AmpProcessor
{
public:
    enum Knob
    {
        gain = 0,
        master,
        bass,
        mid,
        treble,
        presence,
        numKnobs
    };

    /** Builds the channels at 44100 Hz, channel 3 selected, and reads the
        triode tables now. With loadTablesNow false (a rack where the head may
        never be chosen) the tables wait for the first wantTables() and the
        channels until the head is chosen (see setSampleRate,
        prepareWhenChosen and wantTables) or played: the knobs, modes and
        channel set before then are stored and applied by that build. */
    explicit KVGuitarAmpDouble (bool loadTablesNow = true);
    ~KVGuitarAmpDouble() override;

    /** Rebuilds every channel when the rate differs by more than float
        epsilon, restoring all knobs, modes and the channel choice. Channels
        not built yet are built at the rate only if the head's tables are
        wanted; else the rate is kept for the build when it is chosen. A rate
        that is not a positive number is ignored. */
    void setSampleRate (float rate) override;

    /** Builds the channels at the current rate if they are not built yet.
        The owner, while audio is stopped: a head first played unbuilt builds
        itself in its first block, unless another thread is building it
        (then its blocks are silent until it is built). */
    void prepareChannels();

    /** The owner, while audio is stopped (a host's preparation): the current
        rate is the one the head plays at. Builds the channels now if the
        head's tables are wanted (it was chosen); else the first wantTables()
        builds them, off the audio thread, before the head reports ready. */
    void prepareWhenChosen();

    /** The owner, while audio is stopped, once it has applied a batch of
        changes (a state restored into a prepared instance): channels that
        settled before knobs, modes or the channel changed settle again on
        them, as channels built after the changes would have. Else nothing
        (an offline render's channels settle in its first block). */
    void settleAfterChanges();

    /** channel 0..2 (channel 1..3); value 0..10. Stored and applied. */
    void setKnob (int channel, Knob knob, float value);
    /** Channel 1: 0 Push, 1 Clean; channels 2 and 3: 0 Modern, 1 Vintage, 2 Raw. Clamped. */
    void setMode (int channel, int mode);
    /** Clamped to 0..2; crossfades to the channel. */
    void setChannel (int index);

    float getKnob (int channel, Knob knob) const;
    int getMode (int channel) const;
    int getChannel() const { return channelIndex.load(); }

    /** How many times the channels were built (a build at construction counts once). */
    int getBuildCount() const { return buildCount; }

    /** Channels 2 and 3 (index 1, 2); nullptr for channel 1. The channel
        accessors need built channels (nullptr, or for the set undefined, before). */
    MesaDouble3CH::DualRectifierChannel* getChannelNode (int channel) const;
    MesaDouble3CH::DualRectifierCh1* getChannel1() const { return channels != nullptr ? channels->ch1.get() : nullptr; }
    SwitchableNodes& getChannelSet() { return *channels->channelSet; }
    /** The triode tables of the current channels, being loaded (or computed)
        in the background. Only once they are wanted and the channels built. */
    const TriodeTableCache& getTables() const { return *tables; }

    /** Starts reading (or computing) the triode tables for this and every
        later build; until they arrive the stages solve directly. Builds the
        channels first when they are not built but the owner gave the head
        its rate (setSampleRate or prepareWhenChosen). Any thread but the
        audio thread (an offline render's excepted); once is enough, later
        calls do nothing. */
    void wantTables() override;
    bool areTablesWanted() const override { return tablesWanted.load(); }
    /** Lock-free: the channels are built and settled, the tables were
        wanted and every one of them has been read
        or computed and handed to its stages (or found missing where none may
        be computed), or to channels settled on them that take over at the
        next block. Until then the stages solve every sample directly, at
        several times a steady block's cost. */
    bool isReadyToPlay() const override;
    /** Lock-free: the channels are built and settled (a head chosen while
        playing is built on the build worker). */
    bool isBuilt() const override { return built.load(); }
    /** Lock-free: tables that arrived while the head played have taken over
        (the channels settled on them replaced the playing ones). */
    bool haveLateTablesTakenOver() const { return tookOver.load(); }

    /** Tables that arrive while the head plays: a set of channels settled on
        them runs beside the playing one for takeoverPreRollSeconds (it
        starts at rest and must catch up with what plays), then a 0.1 s
        crossfade hands over to it. A stage whose table took over while it
        played would jump to the table's resting point: a click. Tables that
        arrive before the head has played a block since it was built (a
        rack waits for them before it switches to the head) take over in
        its first block, with no crossfade. */
    static constexpr float takeoverPreRollSeconds = 0.5f;

    /** For an offline render, whose sound must not depend on when a worker
        thread finishes: the head's first block after its tables were asked
        for waits (up to offlineTableWaitMs) until every table has been read
        or computed, so that its stages use them from the first sample on.
        Set by the owner with the render mode. */
    void setWaitsForTables (bool wait) { waitsForTables = wait; }
    static constexpr int offlineTableWaitMs = 30 * 60 * 1000;
    /** How long a build waits for the tables in the cache folder to be read
        (never for one being computed) before it settles the channels. */
    static constexpr int tableReadWaitMs = 10 * 1000;

    using AmpProcessor::process;
    void process (int numSamples, float* const* channels) override;
    void process (int numSamples, float* samples) override;

private:
    /** Builds and settles a new set at the rate, replacing the one there
        is, with the rebuild lock held only to take the old set away and to
        put the new one in place. The caller holds buildLock. */
    void build (float rate);
    /** Finishes the table workers and takes the sets away from the audio thread. */
    void retireChannels();
    /** Settles a set on the tables that have reached it; the number of tables it settled with. */
    int settleSet (DoubleHeadChannels& set, TriodeTableCache* cache);
    /** Puts a built set (and its tables) in place for the audio thread, with
        what was set since the build read the stored values. */
    void publish (std::unique_ptr<DoubleHeadChannels> set, std::unique_ptr<TriodeTableCache> cache, int settled,
                  unsigned values);
    /** Starts the tables for the playing set (the caller holds buildLock). */
    void startTables (float rate);
    /** Makes started tables the head's (the caller holds rebuildLock). */
    void installTables (std::unique_ptr<TriodeTableCache> cache);
    /** Starts reading (or computing) the tables for a set, with the tables a rebuild kept. */
    std::unique_ptr<TriodeTableCache> startTablesFor (DoubleHeadChannels& set, float rate);
    void applyKnob (int channel, Knob knob, float value);
    void applyMode (int channel, int mode);
    void applyKnobTo (DoubleHeadChannels& set, int channel, Knob knob, float value);
    void applyModeTo (DoubleHeadChannels& set, int channel, int mode);
    /** Every stored knob, mode and the channel choice, to a set of channels. */
    void applyStoredValues (DoubleHeadChannels& set);
    /** A table worker, once every table has arrived and some came after the
        channels had settled: builds and settles a set on all of them for
        the audio thread to take over with. */
    void prepareTakeover (const TriodeTableCache& cache, float rate);
    /** Audio thread, block start: starts the crossfade to a set a worker has
        prepared. Never waits. */
    void beginTakeover();
    /** Audio thread: the block through the takeover's crossfade (or the
        incoming set alone once it is over, until the set can be swapped). */
    /** Audio thread: one block of either kind (mono or stereo). */
    template <typename Samples>
    void processBlock (int numSamples, Samples samples);
    template <typename Samples>
    void processTakeover (int numSamples, Samples samples);
    /** Audio thread, after a block: once the crossfade is over, the
        incoming set becomes the playing one. Never waits. */
    void finishTakeover();
    /** Marks stored values to apply and applies them unless a rebuild holds
        the channels; then the next block applies them. Never waits. */
    void requestApply (std::uint32_t changes);
    /** Applies every marked value if the channels are free; false if a
        rebuild holds them (the marks stay). Never waits. */
    bool tryApplyPending();
    /** Audio thread, at a block boundary: what the setters could not apply. */
    void applyPendingAtBlock();
    static std::uint32_t knobChange (int channel, Knob knob) { return 1u << (channel * numKnobs + knob); }
    static std::uint32_t modeChange (int channel) { return 1u << (3 * numKnobs + channel); }
    static constexpr std::uint32_t channelChange = 1u << (3 * numKnobs + 3);
    /** Audio thread: the wait of setWaitsForTables, once per set of tables;
        then settles channels that are not settled with the tables they have
        (see settleChannels). */
    void settleTablesForOfflineRender();
    /** Runs every channel on silence until its stages rest, with the
        triode tables that have reached them (settling hands them over). */
    void settleChannels();
    /** Audio thread: false (the block is silent) when the head is unbuilt
        and another thread is building it. */
    bool buildBeforeFirstBlock();
    static void silence (int numSamples, float* samples);
    static void silence (int numSamples, float* const* samples);

    std::unique_ptr<DoubleHeadChannels> channels;   // the set that plays
    std::unique_ptr<DoubleHeadChannels> incoming;   // settled on late tables; published by takeoverReady
    std::unique_ptr<DoubleHeadChannels> retired;    // the set it replaced, freed by the next build
    AudioNodeSwitcher takeover { takeoverPreRollSeconds };
    std::atomic<bool> takeoverReady { false };   // `incoming` is settled and belongs to the audio thread's takeover
    bool takingOver = false;                      // audio thread: the crossfade runs (or has run)
    std::atomic<bool> tookOver { false };
    std::atomic<bool> heard { false };            // the playing set has played a block (written under rebuildLock or by the audio thread)
    std::atomic<unsigned> valueChanges { 0 };     // every stored knob, mode and channel change counts
    unsigned valuesInIncoming = 0;                // valueChanges when `incoming` took the stored values
    std::unique_ptr<TriodeTableCache> tables;   // its workers hand tables to the channels' solvers
    std::atomic<const TriodeTableCache*> startedTables { nullptr };   // `tables` once started, for lock-free readers
    std::vector<std::unique_ptr<interpolator3d_node>> loadedTables;   // a rebuild's tables, from the cache before it

    std::array<std::array<std::atomic<float>, numKnobs>, 3> knobs;
    std::array<std::atomic<int>, 3> modes;
    std::atomic<int> channelIndex { 2 };
    int buildCount = 0;
    std::atomic<bool> built { false };   // channels in place (false while a rebuild replaces them)
    bool rateGiven = false;              // the owner set the rate to build at (under buildLock)
    std::atomic<bool> tablesWanted { false };
    std::atomic<bool> waitsForTables { false };
    std::atomic<int> tableStarts { 0 };   // sets of tables started
    int tablesSettled = 0;                // audio thread: the set last waited for
    static constexpr int notSettled = -1;
    // How many table jobs had finished when the channels were last settled
    // (notSettled: not since they were built).
    std::atomic<int> settledWithTables { notSettled };
    std::atomic<unsigned> valuesWhenSettled { 0 };   // valueChanges when the channels last settled
    // Builders (a preparation, a rate change, the worker building a chosen
    // head) hold buildLock for the whole build; the audio thread never
    // waits for it. rebuildLock guards the playing sets: it is held for
    // swaps, value applies and settling again while no block runs, and the
    // audio thread only ever tries it.
    std::mutex buildLock;
    mutable std::mutex rebuildLock;
    std::atomic<std::uint32_t> pendingChanges { 0 };   // stored values not applied yet
    std::atomic<KVBuildWorker*> pendingDesignWorker { nullptr };   // the design scope they were set in
};
