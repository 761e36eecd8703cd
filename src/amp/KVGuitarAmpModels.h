#pragma once

#include "amp/KVGuitarAmp57D.h"
#include "amp/KVGuitarAmpDouble.h"
#include "amp/KVGuitarAmpJC120.h"
#include "amp/KVGuitarAmpJCM800.h"
#include "amp/KVGuitarAmpTriple.h"
#include "amp/KVGuitarAmpTwinReverb.h"
#include "amp/KVGuitarPedalModule.h"
#include "amp/KVGuitarAmpModule.h"

/** What the product rack owns besides its channels, in rack order. */
struct KVGuitarAmpModule::Models
{
    KVGuitarPedalModule pedalModule;
    KVGuitarAmp57D amp57D;
    KVGuitarAmpTwinReverb ampTwin;
    KVGuitarAmpJC120 ampJC120;
    KVGuitarAmpJCM800 ampJCM800;
    KVGuitarAmpTriple ampTriple;
    KVGuitarAmpDouble ampDouble { false };   // its tables are read when it is first chosen
    static constexpr int doubleHeadIndex = 5;

    std::vector<AmpProcessor*> heads() { return { &amp57D, &ampTwin, &ampJC120, &ampJCM800, &ampTriple, &ampDouble }; }
};
