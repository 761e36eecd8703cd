#pragma once

#include "tab/KVTabModule.h"

/** Alternates a note with its trill fret until the player drops it. */
class KVTabTrillModule final : public KVTabModule
{
public:
    using KVTabModule::KVTabModule;

    bool isTrill() const override { return true; }

    bool atTrillFret = false;
    bool trillAbove = false;

protected:
    bool onHit() override;
};
