#pragma once

// The product's riff player lives in KTGRiffer.h.
#include "generators/KTGRiffer.h"
