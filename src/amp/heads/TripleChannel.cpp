/*
 * Holds a channel's voicings, all built up front, and plays the active one through the channel's
 * master. The node set works on raw pointers to chains that this class owns. Knob values and table
 * building reach every chain, active or not, so switching needs only a new index.
 */
#include "amp/heads/TripleChannel.h"

#include <cmath>

namespace GAMP_MESATRIPLE
{
namespace
{
std::vector<std::unique_ptr<ModeChain>> build (const std::vector<ChainSetup>& voicings)
{
    std::vector<std::unique_ptr<ModeChain>> list;
    for (const auto& v : voicings)
        list.push_back (std::make_unique<ModeChain> (v));
    return list;
}
} // namespace

int clampedIndex (float value, int last)
{
    if (! (value >= 0.0f))   // also NaN
        return 0;
    // Comparing as float before the cast keeps huge values and infinity out of the int conversion,
    // where they would be undefined. With last 2, 1.9 gives 1 and 7.0 gives 2.
    return value >= (float) last ? last : (int) value;
}

std::vector<AmpProcessor*> TripleChannel::pointers (const std::vector<std::unique_ptr<ModeChain>>& list)
{
    std::vector<AmpProcessor*> out;
    for (const auto& c : list)
        out.push_back (c.get());
    return out;
}

TripleChannel::TripleChannel (const std::vector<ChainSetup>& voicings, int startMode)
    : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f),
      mode (startMode),
      chains (build (voicings)),
      nodes (pointers (chains))
{
    // startMode is used unclamped, unlike the value in setMode, so it must be a valid index.
    nodes.setActiveNode (mode);
    addSubProcessor (&nodes);
    addSubProcessor (&master);
}

void TripleChannel::setMode (float value)
{
    const int m = clampedIndex (value, getNumModes() - 1);
    if (m == mode)
        return;
    mode = m;
    nodes.setActiveNode (m);
}

void TripleChannel::setKnob (Knob k, float value)
{
    for (auto& c : chains)
        c->knob (k).setValue (value);
}

void TripleChannel::buildTables()
{
    for (auto& c : chains)
        c->gain.distortion.buildTables();
}

bool TripleChannel::hasTables() const
{
    for (const auto& c : chains)
        if (! c->gain.distortion.hasTables())
            return false;
    return true;
}
} // namespace GAMP_MESATRIPLE
