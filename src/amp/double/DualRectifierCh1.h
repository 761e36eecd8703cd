#pragma once

#include "amp/double/Ch1V1a.h"
#include "amp/double/Ch1V1bCln.h"
#include "amp/double/Ch1V1bPsh.h"
#include "amp/double/Ch1V2aStage.h"
#include "amp/double/DualRectifierCh1Chain.h"
#include "amp/double/DualRectifierEQBlock.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/SwitchableAmpProcessor.h"

#include <atomic>

namespace MesaDouble3CH
{
using DualRectifierCh1Clean = DualRectifierCh1Chain<Ch1V1aCln, Ch1V2aCln, Ch1V1bCln>;
using DualRectifierCh1Pushed = DualRectifierCh1Chain<Ch1V1aPsh, Ch1V2aPsh, Ch1V1bPsh>;

/** Channel 1 of the double head: a clean and a pushed preamp chain, the
    mode choosing which one runs (the other keeps its state), then four tone
    filters, the bright shelf that Push switches on, and the master.

    Knob and mode setters may be called from any thread; process runs on the
    audio thread and reads the mode once per block. */
class DualRectifierCh1 : public AmpProcessor
{
public:
    enum Mode
    {
        push = 0,
        clean = 1
    };

    static const char* const modeNames_[2];

    explicit DualRectifierCh1 (float rate);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** Clamped to Push..Clean. Clean: clean chain, no extra master gain,
        bright off; Push: pushed chain, +1 dB on the master, bright on. */
    void setMode (int newMode);
    int getMode() const { return cleanFlag.load() ? clean : push; }

    void setGain (float v) { gain.setValue (v); }
    void setBass (float v) { bass.setValue (v); }
    void setMid (float v) { mid.setValue (v); }
    void setTreble (float v) { treble.setValue (v); }
    void setPresence (float v) { presence.setValue (v); }
    void setMaster (float v) { master.setValue (v); }

    /** Puts the gain knob's nodes and the master at their values without a
        ramp, and the bright switch in its mode's state without a fade. For a
        channel that has played nothing yet. */
    void jumpGainsToTargets();

    /** Runs both chains on silence until their stages rest (the pushed
        third stage's coupling capacitor included). The constructor does it
        once; an owner does it again after handing the stages their triode
        tables, with which they rest elsewhere. */
    void settle();
    /** Settling stops once a block's output (V) moves no more than this. */
    static constexpr float restStep = 1.0e-7f;
    static constexpr int minSettleBlocks = 10;
    static constexpr float maxSettleSeconds = 5.0f;

    /** The filters' curve: knob 0, 5, 10 -> -6, 0, +6 dB. */
    static std::vector<EQFilterSpec> toneFilters();

    SingleValueControl& getGainKnob() { return gain; }
    MasterControl& getMasterKnob() { return master; }
    DualRectifierEQBlock& getToneSection() { return toneSection; }
    SwitchableAmpProcessor& getBrightSwitch() { return brightSwitch; }

private:
    /** The mode's chain, the tone section, the master: one block, mono or stereo. */
    template <typename Buffer>
    void run (int numSamples, Buffer buffer);

    // The knobs come first: the chains and filters bind to them.
    SingleValueControl gain { 5.0f };
    SingleValueControl bass { 5.0f }, mid { 5.0f }, treble { 5.0f }, presence { 5.0f };
    MasterControl master;

public:
    DualRectifierCh1Clean cleanChain;
    DualRectifierCh1Pushed pushedChain;

private:
    DualRectifierEQBlock toneSection;
    KVAmpFilter brightFilter;
    SwitchableAmpProcessor brightSwitch;
    std::atomic<bool> cleanFlag { false };
};
} // namespace MesaDouble3CH
