#include "plugin/KVPluginController.h"
#include "plugin/PluginProcessor.h"

KVPluginController::KVPluginController (Kgrt3AudioProcessor* p) : processor (p)
{
    for (auto& flag : guiFlags)
        flag.store (false);
    startTimer (100);
}

KVPluginController::~KVPluginController()
{
    stopTimer();
}

bool KVPluginController::postMidiEvent (const KVMidiEvent& event)
{
    return midiEventsToProc.push (event);
}

bool KVPluginController::postCtrlMsg (const KVCtrlMsg& msg)
{
    return ctrlMsgsToProc.push (msg);
}

void KVPluginController::notifyUiNoteUpdate (const KVCtrlMsg& msg)
{
    ctrlMsgsToGui.push (msg);
}

bool KVPluginController::hasEditor() const
{
    return processor != nullptr && processor->hasActiveEditor();
}

void KVPluginController::raiseGuiFlag (int index)
{
    if (index < 0 || index >= numGuiFlags || ! hasEditor())
        return;
    guiFlags[index].store (true);
}

bool KVPluginController::isGuiFlagRaised (int index) const
{
    return index >= 0 && index < numGuiFlags && guiFlags[index].load();
}
