#include "plugin/LocalPluginController.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "plugin/PluginProcessor.h"

KGLocalPluginController::KGLocalPluginController (Kgrt3AudioProcessor* p) : KVPluginController (p)
{
}

KGLocalPluginController::~KGLocalPluginController() = default;

void KGLocalPluginController::processProcUpdate()
{
    playQueuedMidiEvents();

    KVCtrlMsg msg;
    while (popCtrlMsgToProc (msg))
        dispatchCtrlMsg (msg);
}

void KGLocalPluginController::playQueuedMidiEvents()
{
    auto& instrument = processor->getInstrument();
    // The lock is held across each event so that a post made while the
    // event is played (the lock is recursive) lands behind it.
    const juce::ScopedLock lock (toProcLock);
    while (! midiEventsToProc.empty())
    {
        KVCtrlMsg msg;
        if (instrument.controlModule != nullptr)
            instrument.controlModule->processMidi (midiEventsToProc.front(), msg);
        instrument.convertMessageToMidi (msg);
        instrument.audioModule.configVoices (msg);
        midiEventsToProc.pop_front();
    }
}

void KGLocalPluginController::dispatchCtrlMsg (KVCtrlMsg& msg)
{
    auto& instrument = processor->getInstrument();
    switch (msg.type)
    {
        case KVCtrlMsg::NoteOn:
        case KVCtrlMsg::NoteOff:
        case KVCtrlMsg::ReleaseString:
        case KVCtrlMsg::ReleaseAll:
        case KVCtrlMsg::ReleaseAllShort:
            if (! msg.resolved && instrument.controlModule != nullptr)
                instrument.controlModule->processCtrlMsg (msg);
            instrument.convertMessageToMidi (msg);
            instrument.audioModule.configVoices (msg);
            break;
        default:
            break;   // players, strums and tab navigation come with their generators
    }
}

void KGLocalPluginController::processGuiUpdate()
{
    KVCtrlMsg msg;
    while (popCtrlMsgToGui (msg))
        applyReport (msg);

    if (! processor->hasActiveEditor())
        return;

    for (int i = 0; i < numGuiFlags; ++i)
        takeGuiFlag (i);   // the pages that act on them come with the editor
}

void KGLocalPluginController::applyReport (const KVCtrlMsg& msg)
{
    switch (msg.type)
    {
        case KVCtrlMsg::NoteOn:
            soundingNotes.push_back (msg.ext);
            break;
        case KVCtrlMsg::NoteOff:
        case KVCtrlMsg::ReleaseString:
            soundingNotes.remove_if ([&msg] (const KVCtrlExt& n)
            {
                return n.playedString == msg.ext.playedString && n.playedFret == msg.ext.playedFret
                    && n.pitchShift == msg.ext.pitchShift;
            });
            break;
        case KVCtrlMsg::ReleaseAll:
        case KVCtrlMsg::ReleaseAllShort:
            soundingNotes.clear();
            break;
        default:
            break;
    }
}
