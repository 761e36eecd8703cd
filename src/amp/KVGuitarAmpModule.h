#pragma once

#include "amp/SwitchableAmpProcessor.h"

class KVInstrument;
class KVParameterList;

/** The amplifier rack: pedal board, heads, cabinet, DI and room channels.
    It enters itself in the instrument as its amplifier node. Until the
    models exist it passes the signal through unchanged. */
class KVGuitarAmpModule final : public SwitchableAmpProcessor
{
public:
    KVGuitarAmpModule (KVInstrument* instrument, KVParameterList* list);
    ~KVGuitarAmpModule() override;

    using AmpProcessor::process;
    void process (int numFrames, float* const* channels) override;
    void reset() override;

private:
    KVInstrument* instrument;
    KVParameterList* parameterList;
};
