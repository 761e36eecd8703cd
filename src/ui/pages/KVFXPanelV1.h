#pragma once

#include "ui/pages/KVCompUIV1.h"
#include "ui/pages/KVDelayUIV1.h"
#include "ui/pages/KVEQUIV1.h"
#include "ui/pages/KVReverbUIV1.h"

class KVFxModuleV1;

/** The effects page: the compressor, echo, EQ and reverb pages stacked, one
    shown at a time. A page's tab asks for another page by an action message;
    the page shown is kept by the effects rack, so that it outlives the
    editor. Every display paints in software. */
class KVFXPanelV1 : public juce::Component, public juce::ActionListener
{
public:
    /** background: the page area's picture, on which each unit's page picture is laid. */
    KVFXPanelV1 (KVPluginExtAPI* api, KVParameterList* list, KVFxModuleV1* rack, const juce::Image& background);
    ~KVFXPanelV1() override;

    /** The page of a unit (0 compressor, 1 EQ, 2 echo, 3 reverb), or null. */
    KVFXUnitPage* getPage (int unit);
    int getShownUnit() const;
    /** Shows a unit's page as its tab would. */
    void showUnit (int unit);
    /** The unit a page name stands for ("compressor", "eq", "echo", "reverb"), or -1. */
    static int unitForName (const juce::String& name);

    KVCompUIV1& getCompressorPage() { return compPage; }
    KVDelayUIV1& getEchoPage() { return echoPage; }
    KVEQUIV1& getEQPage() { return eqPage; }
    KVReverbUIV1& getReverbPage() { return reverbPage; }

    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    static juce::Image composePage (const juce::Image& background, const char* picture);

    KVFxModuleV1* rack;
    int fallbackShown = 1;   // without a rack
    KVCompUIV1 compPage;
    KVDelayUIV1 echoPage;
    KVEQUIV1 eqPage;
    KVReverbUIV1 reverbPage;
};
