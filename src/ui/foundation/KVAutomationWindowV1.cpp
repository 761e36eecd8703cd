#include "ui/foundation/KVAutomationWindowV1.h"

KVAutomationWindowV1::KVAutomationWindowV1 (KVAutomationControl& control)
    : KVWindowWhite ("CPC", false), content (std::make_unique<KVAutomationContentV1> (control))
{
    setContentNonOwned (content.get(), true);
    setResizable (true, false);
    int maxW = 4096, maxH = 4096;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        maxW = display->userArea.getWidth();
        maxH = display->userArea.getHeight();
    }
    setResizeLimits (380, 400, juce::jmax (380, maxW), juce::jmax (400, maxH));
}

KVAutomationWindowV1::~KVAutomationWindowV1()
{
    clearContentComponent();
}
