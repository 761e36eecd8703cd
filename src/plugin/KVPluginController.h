#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <list>
#include <memory>

class Kgrt3AudioProcessor;

/** The meeting point of editor and engine. Pages post notes and control
    messages for the audio thread; the engine reports sounding notes and
    raises dirty flags that a 100 ms timer acts on.

    The queues are fixed-size rings: the consumer never locks. Producers on
    several threads are serialised among themselves by a spin lock held only
    for the copy of one record; a post to a full queue is dropped. */
class KVPluginController : public juce::Timer
{
public:
    static constexpr int numGuiFlags = 25;
    static constexpr int queueCapacity = 1024;

    /** A fixed-size queue with any number of producers and one consumer. */
    template <typename Record>
    class Queue
    {
    public:
        Queue() : fifo (queueCapacity), records (std::make_unique<Record[]> ((size_t) queueCapacity)) {}

        /** Any thread; false when the queue is full. */
        bool push (const Record& record)
        {
            const juce::SpinLock::ScopedLockType lock (producerLock);
            const auto scope = fifo.write (1);
            if (scope.blockSize1 + scope.blockSize2 < 1)
                return false;
            records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = record;
            return true;
        }

        /** The consumer's thread only; false when the queue is empty. */
        bool pop (Record& record)
        {
            const auto scope = fifo.read (1);
            if (scope.blockSize1 + scope.blockSize2 < 1)
                return false;
            record = records[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            return true;
        }

        bool isEmpty() const { return fifo.getNumReady() == 0; }
        int size() const { return fifo.getNumReady(); }

    private:
        juce::AbstractFifo fifo;
        std::unique_ptr<Record[]> records;
        juce::SpinLock producerLock;
    };

    explicit KVPluginController (Kgrt3AudioProcessor* processor);
    ~KVPluginController() override;

    /** Message thread: notes whether an editor is open, then acts on the flags. */
    void timerCallback() override;

    /** Whether an editor is open (the flags' and pages' condition), as the
        timer last saw it on the message thread; any thread may ask. */
    virtual bool hasEditor() const { return editorOpen.load(); }

    /** Audio thread, at the end of every processed block. */
    virtual void processProcUpdate() = 0;
    /** Message thread, from the timer. */
    virtual void processGuiUpdate() = 0;

    /** Any thread: queue an editor event or message for the audio thread;
        false when the queue is full and the record was dropped. */
    bool postMidiEvent (const KVMidiEvent& event);
    bool postCtrlMsg (const KVCtrlMsg& msg);

    /** Audio thread: a note the editor should show (or stop showing). */
    void notifyUiNoteUpdate (const KVCtrlMsg& msg);

    /** Any thread: flags a refresh, only while an editor is open. */
    void raiseGuiFlag (int index);
    bool isGuiFlagRaised (int index) const;

    /** Message thread. */
    const std::list<KVCtrlExt>& getSoundingNotes() const { return soundingNotes; }

protected:
    /** Pops the front record; false when the queue is empty. Audio thread for
        the two editor-to-audio queues, message thread for the report queue. */
    bool popMidiEventToProc (KVMidiEvent& event) { return midiEventsToProc.pop (event); }
    bool popCtrlMsgToProc (KVCtrlMsg& msg) { return ctrlMsgsToProc.pop (msg); }
    bool popCtrlMsgToGui (KVCtrlMsg& msg) { return ctrlMsgsToGui.pop (msg); }
    bool takeGuiFlag (int index) { return guiFlags[index].exchange (false); }
    /** Message thread: looks up the processor's editor. */
    void refreshEditorState();

    Kgrt3AudioProcessor* processor;
    std::atomic<bool> editorOpen { false };   // message thread writes, any thread reads
    std::atomic<bool> guiFlags[numGuiFlags];   // any thread raises, the timer clears
    Queue<KVCtrlMsg> ctrlMsgsToProc;           // any thread -> audio thread
    Queue<KVMidiEvent> midiEventsToProc;       // any thread -> audio thread
    Queue<KVCtrlMsg> ctrlMsgsToGui;            // audio thread -> message thread
    std::list<KVCtrlExt> soundingNotes;        // message thread
};
