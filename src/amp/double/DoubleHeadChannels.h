#pragma once

#include "amp/double/DualRectifierCh1.h"
#include "amp/double/DualRectifierCh2.h"
#include "amp/double/DualRectifierCh3.h"
#include "amp/graph/SwitchableNodes.h"
#include "amp/graph/triodecc_ip_solver.h"

#include <memory>
#include <vector>

/** One set of the double head's three channels and the node set that
    switches between them, built at one rate with one channel chosen. The
    head plays one set; a second one, settled on triode tables that arrived
    while the first played, takes over from it with a crossfade. */
struct DoubleHeadChannels
{
    DoubleHeadChannels (float rate, int channel);

    /** The solvers that play each standard triode table, by table index. */
    std::vector<std::vector<triodecc_ip_solver*>> tableUsers() const;
    /** Runs every channel on silence until its stages rest, with the tables
        handed to their solvers (the first block takes them over). */
    void settle();

    std::unique_ptr<MesaDouble3CH::DualRectifierCh3> ch3;
    std::unique_ptr<MesaDouble3CH::DualRectifierCh2> ch2;
    std::unique_ptr<MesaDouble3CH::DualRectifierCh1> ch1;
    std::unique_ptr<SwitchableNodes> channelSet;
};
