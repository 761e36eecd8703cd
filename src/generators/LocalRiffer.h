#pragma once

#include "generators/KVAutoModWheel.h"
#include "generators/KVRiffer.h"

#include <memory>

/** The product's riff player, with its own automatic modulation wheel. */
class KTGRiffer final : public KVRiffer
{
public:
    explicit KTGRiffer (KVInstrument* inst) : KVRiffer (inst), modWheel (std::make_unique<KVAutoModWheel> (inst)) {}

private:
    std::unique_ptr<KVAutoModWheel> modWheel;
};
