#pragma once

#include "ui/pages/fx/KVCompUIV1.h"
#include "ui/pages/fx/KVDelayUIV1.h"
#include "ui/pages/fx/KVEQUIV1.h"
#include "ui/pages/fx/KVReverbUIV1.h"
#include "ui/pages/fx/OpenGLComponent.h"

#include <atomic>

class KVFxModuleV1;

/** The effects page: the compressor, echo, EQ and reverb pages stacked, one
    shown at a time. A page's tab asks for another page by an action message;
    the page shown is kept by the effects rack, so that it outlives the
    editor. The compressor's history, the EQ's spectra and the echo's fans
    are drawn by this page's OpenGL context while GL is in use, and painted
    in software otherwise; the reverb page always paints in software. */
class KVFXPanelV1 : public OpenGLComponent, public juce::ActionListener, private juce::Timer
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

    /** Whether the displays use the GL ("GLEnabled" not "false" when the editor was built). */
    void setGLUse (bool use) { glUse = use; }
    /** GL is in use unless the "GLEnabled" setting reads "false" in any letter case. */
    static bool glWantedBy (const juce::String& glEnabledSetting) { return ! glEnabledSetting.equalsIgnoreCase ("false"); }
    bool isGLUsed() const { return glUse; }
    /** The editor shows or leaves the effects page: with GL in use, the GL starts
        300 ms after the page shows and stops when it is left. */
    void setPageShowing (bool showing);

    void enableOpenGL() override;
    void disableOpenGL() override;
    void renderOpenGL() override;

private:
    void timerCallback() override;
    /** The display the GL draws for a unit, or null (the reverb's). */
    GLSubComponent* glDisplayFor (int unit);

    static juce::Image composePage (const juce::Image& background, const char* picture);

    KVFxModuleV1* rack;
    int fallbackShown = 1;   // without a rack
    bool glUse = false;
    std::atomic<int> unitForGL { -1 };   // the unit shown, for the GL thread
    KVCompUIV1 compPage;
    KVDelayUIV1 echoPage;
    KVEQUIV1 eqPage;
    KVReverbUIV1 reverbPage;
};
