#pragma once

#include "amp/double/DualRectifierCh2Ch3Common.h"
#include "amp/double/DualRectifierEQBlock.h"
#include "amp/graph/MasterControl.h"

#include <atomic>
#include <memory>

namespace MesaDouble3CH
{
/** The filters and master curve that make one channel's three voicings. */
struct DualRectifierVoicing
{
    std::vector<EQFilterSpec> preModern, preVintage;
    std::vector<EQFilterSpec> postModern, postVintage, postRaw;
    float rawGain = 1.0f;
    GainHelperV2 master;
};

/** A channel of the double head built around the shared core: its mode picks
    which pre- and post-EQ run around the core node; then the master. Knob and
    mode setters may be called from any thread; process runs on the audio
    thread. */
class DualRectifierChannel : public AmpProcessor
{
public:
    enum Mode
    {
        modern = 0,
        vintage = 1,
        raw = 2
    };

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** Clamped to Modern..Raw; takes effect at the next block without a fade. */
    void setMode (int newMode) { mode.store (juce::jlimit (0, 2, newMode)); }
    int getMode() const { return mode.load(); }

    void setGain (float v) { gain.setValue (v); }
    void setBass (float v) { bass.setValue (v); }
    void setMid (float v) { mid.setValue (v); }
    void setTreble (float v) { treble.setValue (v); }
    void setPresence (float v) { presence.setValue (v); }
    void setMaster (float v) { master.setValue (v); }

    /** Puts the core gain and the master straight at their knobs' values.
        Their ramps start at unity, which would let the full plate voltage
        through for the first tenth of a second after a build. The master
        keeps its 4410-sample ramp at every rate. */
    void jumpGainsToTargets();

    /** Puts the gains at their knobs' values and runs the channel, in its
        mode and with its knobs as they are, on silence until its stages
        rest. For a channel that has played nothing yet (build time). */
    void settle();

    SingleValueControl& getGainKnob() { return gain; }
    DualRectifierCh2Ch3Common& getCore() { return common; }
    MasterControl& getMasterKnob() { return master; }
    DualRectifierEQBlock* getPreEQ (int m) { return m == modern ? preModern.get() : m == vintage ? preVintage.get() : nullptr; }
    DualRectifierEQBlock& getPostEQ (int m) { return m == modern ? *postModern : m == vintage ? *postVintage : *postRaw; }

protected:
    DualRectifierChannel (float rate, const DualRectifierVoicing& voicing);

    /** Called by the derived channel once its core node is complete. */
    void assemble();

    SingleValueControl gain { 5.0f };
    AmpProcessor coreNode;
    DualRectifierCh2Ch3Common common;

private:

    std::unique_ptr<DualRectifierEQBlock> preModern, preVintage, postModern, postVintage, postRaw;
    AmpProcessor modeNodes[3];
    SingleValueControl bass { 5.0f }, mid { 5.0f }, treble { 5.0f }, presence { 5.0f };
    MasterControl master;
    std::atomic<int> mode { modern };
};
} // namespace MesaDouble3CH
