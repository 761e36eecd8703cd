#pragma once

#include "ui/pages/fx/KVFXPanelV1.h"

/** The effects page as the editor holds it: a one-pixel frame around the
    page host, which fills the inside. */
class FXPanelWrapped : public juce::Component
{
public:
    /** frame: the lower half's picture; the host gets its inside. */
    FXPanelWrapped (juce::Image frame, KVPluginExtAPI* api, KVParameterList* list, KVFxModuleV1* rack);

    KVFXPanelV1& getPanel() { return fxPanel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    /** The GL of the displays follows the page being shown. */
    void visibilityChanged() override { fxPanel.setPageShowing (isVisible()); }

private:
    juce::Image frameImage;
    int innerWidth, innerHeight;
    KVFXPanelV1 fxPanel;
};
