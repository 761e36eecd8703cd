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

void KVPluginController::timerCallback()
{
    refreshEditorState();
    processGuiUpdate();
}

void KVPluginController::refreshEditorState()
{
    // The editor is looked up here, on the message thread, so that the audio
    // thread never reads the framework's editor pointer while it changes.
    editorOpen.store (processor != nullptr && processor->hasActiveEditor());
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
