/*
 * Shows the learning content at its own size and detaches it from the window before the owning
 * member is destroyed.
 */
#include "ui/foundation/KVAutomationWindowV1.h"

KVAutomationWindowV1::KVAutomationWindowV1 (KVAutomationControl& control)
    : KVWindowWhite ("CPC", false), content (std::make_unique<KVAutomationContentV1> (control))
{
    setContentNonOwned (content.get(), true);
    setResizeLimitsToDisplay (380, 400);
}

KVAutomationWindowV1::~KVAutomationWindowV1()
{
    clearContentComponent();
}
