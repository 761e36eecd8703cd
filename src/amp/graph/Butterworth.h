#pragma once

// The Butterworth filter library: designs (namespace Dsp) and the filter
// objects that run them.

#include "amp/graph/DspFilter.h"
#include "amp/graph/DspRootFinder.h"
