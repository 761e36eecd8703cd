#pragma once

#include "amp/graph/MasterControl.h"
#include "amp/heads/ModeChain.h"
#include "amp/graph/SwitchableNodes.h"

#include <memory>
#include <vector>

namespace GAMP_MESATRIPLE
{
/** A channel of the triple head: its voicings (modes) in a switchable set,
    then the channel's master. Knob values go to every voicing at once, so a
    mode change only moves the set's active index.

    Threads: setMode, setKnob and setMaster run on the parameter side; the
    set hands the mode over to the audio thread. */
class TripleChannel : public AmpProcessor
{
public:
    /** Voicings in mode order; the channel starts in startMode. */
    TripleChannel (const std::vector<ChainSetup>& voicings, int startMode);

    /** A mode value carried in a float: truncated, then held to the channel's
        modes (a value that is not a number counts as 0). The same mode again
        does nothing; another one crossfades. */
    void setMode (float value);
    int getMode() const { return mode; }
    int getNumModes() const { return (int) chains.size(); }

    void setKnob (Knob k, float value);
    void setMaster (float value) { master.setValue (value); }

    /** Builds the limiter tables of every voicing, so that a mode change
        builds nothing (see MultiBandDist::buildTables). */
    void buildTables();
    /** Every voicing has its tables. Lock-free, any thread. */
    bool hasTables() const;

    ModeChain& chain (int m) { return *chains[(size_t) m]; }
    SwitchableNodes& getNodes() { return nodes; }

    MasterControl master;

private:
    static std::vector<AmpProcessor*> pointers (const std::vector<std::unique_ptr<ModeChain>>& list);

    int mode;
    std::vector<std::unique_ptr<ModeChain>> chains;
    SwitchableNodes nodes;
};

/** A float parameter as an index in 0..last: truncated toward zero; below 0
    and anything not a number give 0. */
int clampedIndex (float value, int last);
} // namespace GAMP_MESATRIPLE
