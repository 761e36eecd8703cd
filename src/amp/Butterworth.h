#pragma once

// The Butterworth filter library: designs (namespace Dsp) and the filter
// objects that run them.

#include "amp/DspFilter.h"
#include "amp/DspRootFinder.h"
