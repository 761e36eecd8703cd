/*
 * Hosts the sample editor in a desktop window and puts the tuning bar's question about unsaved
 * edits between the close button and the close. The constructor builds the editor, present sizes
 * and shows the window, and a close only sends a change message.
 */
#include "ui/pages/settings/KVSampleEditorWindowV1.h"

#include "params/LocalParameters.h"

KVSampleEditorWindowV1::KVSampleEditorWindowV1 (KNGParameterList* list, KVInstrument* instrument,
                                                SamplesComponent::SampleSource source)
    : KVWindowWhite ("Edit", false), paramList (list)
{
    sampleEditor = std::make_unique<KVSampleEditor> (this, list, instrument, std::move (source));
    setContentNonOwned (sampleEditor.get(), true);
    setResizeLimitsToDisplay (550, 300);
}

KVSampleEditorWindowV1::~KVSampleEditorWindowV1()
{
    // The window does not own its content, so it lets go of the editor before the member is
    // destroyed.
    clearContentComponent();
}

void KVSampleEditorWindowV1::present (bool alwaysOnTop)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        // A small screen gets a window that fits it; the table scrolls.
        const auto area = display->userArea;
        setSize (juce::jmin (getWidth(), area.getWidth()), juce::jmin (getHeight(), area.getHeight()));
        // Centring uses the current size, so it follows setSize.
        setCentrePosition (area.getCentre());
    }
    setAlwaysOnTop (alwaysOnTop);
    if (! isOnDesktop())
        addToDesktop (getDesktopWindowStyleFlags() | juce::ComponentPeer::windowHasDropShadow);
    setVisible (true);
    toFront (true);
}

void KVSampleEditorWindowV1::closeButtonPressed()
{
    // The callback may run after the window is gone; the SafePointer is null by then.
    juce::Component::SafePointer<KVSampleEditorWindowV1> self (this);
    sampleEditor->getTuningBar().askBeforeLosingEdits ([self] {
        if (self == nullptr)
            return;
        if (self->paramList != nullptr)
            self->paramList->tuneSaved = true;
        self->sendChangeMessage();
    });
}
