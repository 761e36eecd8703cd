#pragma once

#include "amp/heads/KVGuitarAmp57D.h"
#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/heads/KVGuitarAmpJC120.h"
#include "amp/heads/KVGuitarAmpJCM800.h"
#include "amp/heads/KVGuitarAmpTriple.h"
#include "amp/heads/KVGuitarAmpTwinReverb.h"
#include "amp/heads/KVGuitarPedalModule.h"
#include "amp/graph/KVGuitarAmpModule.h"

#include <array>

/** What the product rack owns besides its channels, in rack order. */
struct KVGuitarAmpModule::Models
{
    /** The pedal board, twice: one for the head playing, one for a head
        chosen to follow it (KVAmpModule pairs them). */
    std::array<KVGuitarPedalModule, 2> pedalBoards;
    KVGuitarAmp57D amp57D;
    KVGuitarAmpTwinReverb ampTwin;
    KVGuitarAmpJC120 ampJC120;
    KVGuitarAmpJCM800 ampJCM800;
    KVGuitarAmpTriple ampTriple;
    KVGuitarAmpDouble ampDouble { false };   // its tables are read when it is first chosen
    static constexpr int doubleHeadIndex = 5;

    std::vector<AmpProcessor*> heads() { return { &amp57D, &ampTwin, &ampJC120, &ampJCM800, &ampTriple, &ampDouble }; }
};
