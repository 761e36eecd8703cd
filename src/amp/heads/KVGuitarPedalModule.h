#pragma once

#include "amp/heads/GuitarPedals.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/SwitchableNodes.h"

#include <juce_core/juce_core.h>

/** The pedal board ahead of the head: one of four pedals, chosen by index,
    switched in and out with a 0.1 s crossfade (then reset once). */
class KVGuitarPedalModule : public SwitchableAmpProcessor
{
public:
    static const juce::StringArray pedalTypeStrings_;
    static constexpr int numPedals = 4;

    KVGuitarPedalModule();

    /** Clamped to 0..3; the same index again does nothing. Any thread. */
    void setPedalType (int index);
    int getPedalType() const { return pedalType.load(); }
    SwitchableNodes& getPedalNodes() { return *pedalNodes; }

    /** Runs every pedal on silence until its start-up has died away: the
        pedals' Butterworth filters start their anti-denormal offset from
        rest, and its first samples are a step of some -160 dBFS that the
        drive and the head after it lift to an audible tick. Settled after a
        reset, it is over before the host hears the board. Owner thread,
        with no audio running (it takes milliseconds). */
    void settlePedals();

    /** Switch, pedal and every pedal's knobs as the other board has them
        (the board a chosen head brings starts from the one playing). The
        thread that sets the board's knobs. */
    void takeSettingsFrom (const KVGuitarPedalModule& other);
    /** The switch and the pedal asked for hold from the next frame, with no
        fade or pedal switch. */
    void takeOverAtOnce() override;

    PedalDeluxe5E3 deluxe;
    PedalChamp champ;
    PedalTS808 ts808;
    PedalBossHM2 bossHm2;

private:
    std::atomic<int> pedalType { 0 };
    std::unique_ptr<SwitchableNodes> pedalNodes;
};
