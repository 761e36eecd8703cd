#pragma once

#include "tab/KVTabModule.h"

/** Repeats a note with a fixed velocity pattern until the player drops it. */
class KVTabTremoloPickingModule final : public KVTabModule
{
public:
    using KVTabModule::KVTabModule;

protected:
    bool onHit() override;
};
