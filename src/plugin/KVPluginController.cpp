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

void KVPluginController::postMidiEvent (const KVMidiEvent& event)
{
    const juce::ScopedLock lock (toProcLock);
    midiEventsToProc.push_back (event);
}

void KVPluginController::postCtrlMsg (const KVCtrlMsg& msg)
{
    const juce::ScopedLock lock (toProcLock);
    ctrlMsgsToProc.push_back (msg);
}

void KVPluginController::notifyUiNoteUpdate (const KVCtrlMsg& msg)
{
    const juce::ScopedLock lock (toGuiLock);
    ctrlMsgsToGui.push_back (msg);
}

void KVPluginController::raiseGuiFlag (int index)
{
    if (index < 0 || index >= numGuiFlags || ! processor->hasActiveEditor())
        return;
    guiFlags[index].store (true);
}

bool KVPluginController::isGuiFlagRaised (int index) const
{
    return index >= 0 && index < numGuiFlags && guiFlags[index].load();
}

bool KVPluginController::popCtrlMsgToProc (KVCtrlMsg& msg)
{
    const juce::ScopedLock lock (toProcLock);
    if (ctrlMsgsToProc.empty())
        return false;
    msg = ctrlMsgsToProc.front();
    ctrlMsgsToProc.pop_front();
    return true;
}

bool KVPluginController::popCtrlMsgToGui (KVCtrlMsg& msg)
{
    const juce::ScopedLock lock (toGuiLock);
    if (ctrlMsgsToGui.empty())
        return false;
    msg = ctrlMsgsToGui.front();
    ctrlMsgsToGui.pop_front();
    return true;
}
