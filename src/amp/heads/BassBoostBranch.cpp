/*
 * Designs both filters for 44100 Hz and adds the core, high-pass and low-pass as children in that
 * order.
 */
#include "amp/heads/BassBoostBranch.h"

BassBoostBranch::BassBoostBranch (float outputDb, float highPassHz, int highPassOrder, float lowPassHz, int lowPassOrder)
    : core (outputDb)
{
    highPass.createHPF (44100.0f, highPassHz, 1.0f, highPassOrder);
    lowPass.createLPF (44100.0f, lowPassHz, 1.0f, lowPassOrder);
    addSubProcessor (&core);
    addSubProcessor (&highPass);
    addSubProcessor (&lowPass);
}
