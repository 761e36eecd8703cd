#pragma once

#include "engine/KVCtrlMsg.h"
#include "generators/KVClock.h"

class KVInstrument;

/** One-shot clock that plays one control message when it fires. */
class KVCtrlMsgDelay final : public KVClock
{
public:
    explicit KVCtrlMsgDelay (KVInstrument* instrument) : instrument (instrument) {}

    KVCtrlMsg msg;

protected:
    bool onHit() override;

private:
    KVInstrument* instrument;
};
