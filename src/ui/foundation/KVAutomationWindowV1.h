#pragma once

#include "ui/foundation/KVAutomationContentV1.h"
#include "ui/foundation/KVWindowWhite.h"

#include <memory>

/** The MIDI-controller learning window ("CPC"): a white window that owns its
    content and exists only while it is modal. */
class KVAutomationWindowV1 : public KVWindowWhite
{
public:
    explicit KVAutomationWindowV1 (KVAutomationControl& control);
    ~KVAutomationWindowV1() override;

    KVAutomationContentV1& getContent() { return *content; }

private:
    std::unique_ptr<KVAutomationContentV1> content;
};
