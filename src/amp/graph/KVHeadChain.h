#pragma once

#include "amp/graph/SwitchableAmpProcessor.h"

#include <atomic>

/** A head with the pedal board in front of it: what the rack's head set
    switches between, so that a head's choice and the pedal settings that
    come with it are heard together, crossfaded as one from the old board and
    head to the new ones.

    The head is fixed; the board is given at each choice of the head (the
    rack keeps two and pairs the incoming head with the one not playing).
    A board given while the chain is silent starts in the state asked of it,
    without fading from what it played before. Readiness, building and the
    rate are the head's. Threads: setBoard belongs to the thread that chooses
    heads (the audio thread while the engine runs, else the owner); process
    runs on the audio thread. */
class KVHeadChain : public AmpProcessor
{
public:
    explicit KVHeadChain (AmpProcessor& head) : head (head) {}

    /** The board this head plays through from its next block, on which it
        starts when the chain is silent now. Null: the head alone. */
    void setBoard (SwitchableAmpProcessor* b)
    {
        if (board.load() == b)
            return;
        board.store (b);
        boardStarts.store (b != nullptr);
    }
    SwitchableAmpProcessor* getBoard() const { return board.load(); }
    AmpProcessor& getHead() const { return head; }

    using AmpProcessor::process;
    void process (int numSamples, float* const* channels) override { processChain (numSamples, channels); }
    void process (int numSamples, float* samples) override { processChain (numSamples, samples); }
    /** The head's rate (the boards are rated by their owner). */
    void setSampleRate (float rate) override
    {
        AmpProcessor::setSampleRate (rate);
        head.setSampleRate (rate);
    }
    /** The head and the board it played through. */
    void reset() override
    {
        head.reset();
        if (auto* b = board.load())
            b->reset();
    }

    bool isReadyToPlay() const override { return head.isReadyToPlay(); }
    bool isBuilt() const override { return head.isBuilt(); }
    void wantTables() override { head.wantTables(); }
    bool areTablesWanted() const override { return head.areTablesWanted(); }

private:
    template <typename Samples>
    void processChain (int numSamples, Samples samples)
    {
        auto* b = board.load();
        // The board comes in with the head, whose switch crossfades both: its
        // own on/off fade and pedal switch would run inside that crossfade,
        // the old pedal heard through the new head.
        if (boardStarts.exchange (false, std::memory_order_acq_rel) && b != nullptr)
            b->takeOverAtOnce();
        if (b != nullptr)
            b->process (numSamples, samples);
        head.process (numSamples, samples);
    }

    AmpProcessor& head;
    std::atomic<SwitchableAmpProcessor*> board { nullptr };
    std::atomic<bool> boardStarts { false };
};
