/*
 * Carries work between the editor and the engine in both directions. At the end of a block the
 * audio thread plays queued notes, applies parameter changes and engine commands, then handles
 * control messages, which may start strums, move the tab player or set parameters. On the timer,
 * the message thread first brings the list of sounding notes up to date from the engine's reports
 * and then acts on the dirty flags. The queues connect the two sides, except for the clicked
 * strum, which is a single record under its own lock.
 */
#include "plugin/LocalPluginController.h"
#include "control/LocalCtrlModule.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVClock.h"
#include "generators/KVVodivuzi.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace
{
    // Limits how long records that keep posting new ones can hold up a block; what is left after
    // the last pass stays queued for the next call.
    constexpr int maxDrainPasses = 8;

    void startOnClockList (KVInstrument& instrument, KVParameterList& list, KVClock& clock,
                           double step, double multiplier)
    {
        // Audio thread (the engine commands): the clocks are its own.
        clock.turnOn (step, multiplier, &list.beatsPerSample, list.currentQuarter(), true, false, true);
        // The list is searched first because a restarted clock may still be in it, and it should
        // keep a single entry.
        if (std::find (instrument.clocks.begin(), instrument.clocks.end(), &clock) == instrument.clocks.end())
            instrument.addClock (&clock);
        else
            instrument.moveClockToEnd (&clock);   // ticked in this frame, like a fresh clock
    }
}

/** The tab player as the target of the tab messages. */
class KGLocalPluginController::PlayerTabTarget final : public KGTabTarget
{
public:
    explicit PlayerTabTarget (Kgrt3AudioProcessor* p) : processor (p) {}

    bool hasSong() const override { return player().hasSong(); }
    int getCurrentMeasure() const override { return player().measureIndex; }
    int getNumMeasures() const override { return player().getNumMeasures(); }
    bool measureHasMarker (int measure) const override { return player().measureHasMarker (measure); }
    bool jumpToBeat (int measure, int beat) override { return player().jumpToBeat (measure, beat); }
    void setPlaying (bool shouldPlay) override
    {
        // Playing is switched through parameter 410, not on the player itself, so the code that
        // follows the host sees the same state. Without an API pointer the request is dropped.
        if (auto* api = player().pluginApi)
            api->setParameterFromAudio (410, shouldPlay ? 1.0f : 0.0f);
    }

private:
    // The control module is built after the controller: look the player up when used.
    KVTabPlayer& player() const { return processor->getCtrlModule().getTabPlayer(); }

    Kgrt3AudioProcessor* processor;
};

KGLocalPluginController::KGLocalPluginController (Kgrt3AudioProcessor* p)
    : KVPluginController (p), playerTabTarget (std::make_unique<PlayerTabTarget> (p))
{
}

KGLocalPluginController::~KGLocalPluginController() = default;

bool KGLocalPluginController::postEngineCommand (const KGEngineCommand& command)
{
    return engineCommands.push (command);
}

void KGLocalPluginController::setPendingStrum (const KGPendingStrum& strum)
{
    // The whole record is copied under the lock, so the audio thread cannot read a strum that
    // mixes the values of two clicks.
    const juce::SpinLock::ScopedLockType lock (pendingLock);
    pendingStrum = strum;
}

//==============================================================================
void KGLocalPluginController::processProcUpdate()
{
    // Parameter changes made from here on act on the engine at once.
    auto& list = processor->getParameterList();
    list.noteAudioThread();
    const KVParameterList::AudioThreadScope audioThread;

    // Records posted while the queues are played (by the parameter dispatch,
    // nested on this thread) are played in the same call.
    for (int pass = 0; pass < maxDrainPasses; ++pass)
    {
        playQueuedMidiEvents();
        // Parameter changes come before the engine commands, so that a command posted by a change
        // is applied in the same pass.
        list.applyPendingChanges();
        applyEngineCommands();

        KVCtrlMsg msg;
        // The count is tested before the pop: the other way round, reaching the limit would remove
        // one more message and lose it. The limit is needed because a handler may post to the
        // queue being drained.
        for (int n = 0; n < queueCapacity && popCtrlMsgToProc (msg); ++n)
            dispatchCtrlMsg (msg);

        // A further pass runs only if one of the four queues was refilled, for instance by a
        // message that set a parameter whose change posted a command.
        if (midiEventsToProc.isEmpty() && engineCommands.isEmpty() && ctrlMsgsToProc.isEmpty()
            && ! list.hasPendingChanges())
            break;
    }
}

void KGLocalPluginController::playQueuedMidiEvents()
{
    auto& instrument = processor->getInstrument();
    KVMidiEvent event;
    for (int n = 0; n < queueCapacity && popMidiEventToProc (event); ++n)
    {
        // A new message for each event keeps fields of the previous note from leaking into this
        // one.
        KVCtrlMsg msg;
        if (instrument.controlModule != nullptr)
            instrument.controlModule->processMidi (event, msg);
        instrument.convertMessageToMidi (msg);
        instrument.audioModule.configVoices (msg);
    }
}

void KGLocalPluginController::applyEngineCommands()
{
    KGEngineCommand command;
    for (int n = 0; n < queueCapacity && engineCommands.pop (command); ++n)
        applyEngineCommand (command);
}

void KGLocalPluginController::applyEngineCommand (const KGEngineCommand& command)
{
    auto& module = processor->getCtrlModule();
    auto& instrument = processor->getInstrument();

    switch (command.kind)
    {
        case KGEngineCommand::resetControlModule:  module.reset(); break;
        case KGEngineCommand::resetInstrument:     instrument.reset(); break;
        // The value is a distance, added to the capo position in force when the command is
        // applied, not when it was posted.
        case KGEngineCommand::shiftCapoWindow:     module.moveCapoWindow (module.play().capoPosition + command.value); break;
        case KGEngineCommand::refreshOpenStrings:  module.refreshOpenStrings(); break;
        case KGEngineCommand::setArticulation:     module.setArticulation (command.value); break;
        case KGEngineCommand::setLearnPending:     module.play().learnPendingId = command.value; break;
        case KGEngineCommand::setControllerRow:
            // The range is checked while the row is still signed; a negative row cast to size_t
            // would become a huge index.
            if (command.row >= 0 && command.row < KNGPlayState::numControllerRows)
                module.play().midiControllerMap[(size_t) command.row] = command.value;
            break;
        case KGEngineCommand::startClock:
            if (command.clock != nullptr)
                startOnClockList (instrument, processor->getParameterList(), *command.clock, command.step, command.multiplier);
            break;
        case KGEngineCommand::stopClock:
            if (command.clock != nullptr)
                command.clock->turnOff();   // the render loop drops it at its next tick
            break;
        default:
            break;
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
            // A message marked as resolved skips the control module and goes straight to MIDI
            // conversion and the voices.
            if (! msg.resolved && instrument.controlModule != nullptr)
                instrument.controlModule->processCtrlMsg (msg);
            instrument.convertMessageToMidi (msg);
            instrument.audioModule.configVoices (msg);
            break;

        case KVCtrlMsg::SequencerOn:
        case KVCtrlMsg::SequencerOff:
            processor->setParameterFromAudio (408, msg.type == KVCtrlMsg::SequencerOn ? 1.0f : 0.0f);
            break;

        case KVCtrlMsg::RiffOn:
        case KVCtrlMsg::RiffOff:
            processor->setParameterFromAudio (409, msg.type == KVCtrlMsg::RiffOn ? 1.0f : 0.0f);
            break;

        case KVCtrlMsg::StartStrum:
        {
            // The audio thread must not wait for the page, so it only tries the lock. If that
            // fails before any strum was ever taken, the defaults of KGPendingStrum are played:
            // velocity 100 over 30 ms.
            const juce::SpinLock::ScopedTryLockType lock (pendingLock);
            if (lock.isLocked())
                lastPendingStrum = pendingStrum;   // else the page is writing: the previous note
            startStrum (lastPendingStrum);
            break;
        }

        default:
            // The range test relies on the tab message types being consecutive, from TabPlayOn to
            // TabLastMeasure.
            if (msg.type >= KVCtrlMsg::TabPlayOn && msg.type <= KVCtrlMsg::TabLastMeasure)
                dispatchTabMsg (msg);
            break;   // 2, 8..10, 13..16 and 27 up are not for the engine
    }
}

KGTabTarget& KGLocalPluginController::getTabTarget()
{
    return tabTarget != nullptr ? *tabTarget : *playerTabTarget;
}

void KGLocalPluginController::dispatchTabMsg (const KVCtrlMsg& msg)
{
    auto& tab = getTabTarget();
    // Without a song every tab message is ignored, play and stop included.
    if (! tab.hasSong())
        return;

    const int m = tab.getCurrentMeasure();
    const int n = tab.getNumMeasures();
    switch (msg.type)
    {
        case KVCtrlMsg::TabPlayOn:   tab.setPlaying (true); break;
        case KVCtrlMsg::TabPlayOff:  tab.setPlaying (false); break;
        case KVCtrlMsg::TabJump:     tab.jumpToBeat (msg.ext.measureIndex, msg.ext.beatIndex); break;
        case KVCtrlMsg::TabToStart:  tab.jumpToBeat (0, 0); break;

        case KVCtrlMsg::TabPreviousMarker:
            // The search starts one measure back, so a marker on the current measure is not found
            // again. With markers at 0 and 4, measure 4 goes to 0 and measure 6 goes to 4; with no
            // earlier marker the position stays.
            for (int i = m - 1; i >= 0; --i)
                if (tab.measureHasMarker (i))
                {
                    tab.jumpToBeat (i, 0);
                    break;
                }
            break;

        case KVCtrlMsg::TabPreviousMeasure:
            if (m > 0)
                tab.jumpToBeat (m - 1, 0);
            break;

        case KVCtrlMsg::TabNextMeasure:
            // Measures count from 0: in a song of 8, measure 6 moves to 7, and 7 stays where it
            // is.
            if (m < n - 1)
                tab.jumpToBeat (m + 1, 0);
            break;

        case KVCtrlMsg::TabNextMarker:
            for (int i = m + 1; i < n; ++i)
                if (tab.measureHasMarker (i))
                {
                    tab.jumpToBeat (i, 0);
                    break;
                }
            break;

        case KVCtrlMsg::TabLastMeasure:
            tab.jumpToBeat (n - 1, 0);
            break;

        default:
            break;
    }
}

void KGLocalPluginController::startStrum (const KGPendingStrum& strum)
{
    // Every held note goes, with the short release, before the strum starts
    // (the riffer's click strum sends that release first).
    auto& module = processor->getCtrlModule();
    // The riffer strums the chord in use with the values of the clicked note.
    auto& riffer = module.getRiffer();
    auto& list = processor->getParameterList();
    riffer.clickDownStroke = strum.upwards;   // set: strum type 0, as the click's flag says
    riffer.clickMuted = strum.palmMute;
    riffer.clickVelocity = strum.velocity;
    riffer.clickStrumTime = strum.strumTimeMs;
    riffer.clickMultiplier = strum.quartersPerMs;
    // Without frets of its own the strum leaves the user chord untouched.
    if (strum.hasFrets && riffer.vodivuzi != nullptr)
    {
        // Written here, on the audio thread that strums it, never by the page.
        int32_t frets[6];
        std::copy (strum.frets.begin(), strum.frets.end(), frets);
        riffer.vodivuzi->setUserChord (frets);
    }
    // Comes last, since the strum uses the click values and the chord set above.
    riffer.playClickStrum (&list.beatsPerSample, list.currentQuarter());
}

//==============================================================================
void KGLocalPluginController::processGuiUpdate()
{
    // Reports are drained even with no editor open. Otherwise the queue would fill, later reports
    // would be dropped, and the sounding notes would be wrong when an editor opens.
    KVCtrlMsg msg;
    while (popCtrlMsgToGui (msg))
        applyReport (msg);

    if (! hasEditor())
    {
        // Flags raised just before the editor closed are not replayed when it opens again.
        for (int flag = 0; flag < numGuiFlags; ++flag)
            takeGuiFlag (flag);
        return;
    }

    // Each flag is cleared before its action runs, so one raised again during the action is kept
    // for another turn. Taking it first in the condition also clears it when no pages are set.
    for (const int flag : flagOrder)
        if (takeGuiFlag (flag) && pageActions != nullptr)
            pageActions->applyGuiFlag (flag);

    // Widgets whose parameter changed elsewhere (the host, a load, the audio
    // thread, a linked widget) show the new value once per tick.
    processor->getParameterList().refreshFlaggedWidgets();
    if (pageActions != nullptr)
        pageActions->refreshWidgets();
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
            // String, fret and pitch shift must all match. One release removes every matching
            // entry, so a note reported twice does not linger in the list.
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

// Three fifths of the strum time, which a non-zero mode multiplies by 6 and which counts as at
// least 70. A time of 30 gives 42 in mode 0 (70 * 3 / 5) and 108 otherwise (180 * 3 / 5).
// Multiplying before dividing keeps the integer result from being cut to zero.
int KGLocalPluginController::pickStrokeMs (int strumTime, int timeMode)
{
    return std::max (strumTime * (timeMode != 0 ? 6 : 1), 70) * 3 / 5;
}

// A column within 39 of either edge, or beyond it, causes a scroll, and the right edge is tested
// first. With a width of 400 and content of 1000, column 370 at left edge 0 is centred by
// scrolling to 170. Column 520 at left edge 500 scrolls to 320, while column 100 at left edge 90
// is too near the start to centre and scrolls to 0.
int KGLocalPluginController::scrollTargetFor (int x, int visibleWidth, int leftEdge, int contentWidth)
{
    const int half = visibleWidth / 2;
    if (leftEdge + visibleWidth - x <= 39)
        return (contentWidth - x) >= half + 40 ? x - half : x - 40;
    if (x - leftEdge <= 39)
        return x >= half + 40 ? x - half : 0;
    return -1;
}
