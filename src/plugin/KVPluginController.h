#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <deque>
#include <list>

class Kgrt3AudioProcessor;

/** The meeting point of editor and engine. Pages post notes and control
    messages for the audio thread; the engine reports sounding notes and
    raises dirty flags that a 100 ms timer acts on. */
class KVPluginController : public juce::Timer
{
public:
    static constexpr int numGuiFlags = 25;

    explicit KVPluginController (Kgrt3AudioProcessor* processor);
    ~KVPluginController() override;

    void timerCallback() override { processGuiUpdate(); }

    /** Audio thread, at the end of every processed block. */
    virtual void processProcUpdate() = 0;
    /** Message thread, from the timer. */
    virtual void processGuiUpdate() = 0;

    /** Any thread: queue an editor event or message for the audio thread. */
    void postMidiEvent (const KVMidiEvent& event);
    void postCtrlMsg (const KVCtrlMsg& msg);

    /** Audio thread: a note the editor should show (or stop showing). */
    void notifyUiNoteUpdate (const KVCtrlMsg& msg);

    /** Any thread: flags a refresh, only while an editor is open. */
    void raiseGuiFlag (int index);
    bool isGuiFlagRaised (int index) const;

    const std::list<KVCtrlExt>& getSoundingNotes() const { return soundingNotes; }

protected:
    /** Pops the front message under the lock; false when the queue is empty. */
    bool popCtrlMsgToProc (KVCtrlMsg& msg);
    bool popCtrlMsgToGui (KVCtrlMsg& msg);
    bool takeGuiFlag (int index) { return guiFlags[index].exchange (false); }

    Kgrt3AudioProcessor* processor;
    std::atomic<bool> guiFlags[numGuiFlags];
    std::deque<KVCtrlMsg> ctrlMsgsToProc;       // guarded by toProcLock
    std::deque<KVMidiEvent> midiEventsToProc;   // guarded by toProcLock
    juce::CriticalSection toProcLock;
    std::deque<KVCtrlMsg> ctrlMsgsToGui;        // guarded by toGuiLock
    juce::CriticalSection toGuiLock;
    std::list<KVCtrlExt> soundingNotes;         // message thread
};
