/*
 * Plays a riff one grid step per hit: onHit turns the notes of the current step into MIDI events,
 * control messages and helper clocks, which are pooled delays, a bend wheel per string, a shared
 * mod wheel and the strummer. Playback reads playingRiff, which adoptRiff fetches from the ring,
 * while edits change editedRiff and reach the ring through notifyRiffChanged. Undo and redo work
 * on full copies in history and publish the restored riff the same way. legatoPending and
 * strumming carry state from one hit to the next, so turnOn resets both.
 */
#include "generators/KVRiffer.h"
#include "params/KVParameterList.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVChordV1.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVScale.h"
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"
#include "generators/KVVodivuzi.h"
#include "plugin/KVPluginController.h"
#include "plugin/KVPluginExtAPI.h"

namespace
{
/** A triplet grid's step is 20 << quantize ticks, a straight one's 30 <<
    quantize: told from the grid's numbers on the audio thread, without the
    time signature's name. */
bool isTripletGrid (const KVGridHandOver::Grid& grid)
{
    // At quantize 2 a straight step is 30 << 2 = 120 ticks, which 3 divides, and a triplet step is
    // 20 << 2 = 80, which leaves 2.
    return grid.ticksPerStep % 3 != 0;
}

/** Whether the metronome clicks at position p of a measure of U steps on a
    triplet or a straight grid at quantize q. */
bool clicksOnGrid (bool tri, int q, int U, int p)
{
    // Brings the finer grids to the scale of quantize 2. In a straight measure of 64 steps at q 0,
    // p 16 is halved twice to 4 and clicks, while p 18 fails at the second halving because 9 is
    // odd.
    for (int halvings = q == 0 ? 2 : (q == 1 ? 1 : 0); halvings > 0; --halvings)
    {
        if (p % 2 != 0)
            return false;
        p /= 2;
    }
    auto in = [p] (std::initializer_list<int> list) { return std::find (list.begin(), list.end(), p) != list.end(); };
    // The lengths 24 and 28 are tested first, because 24 would also match the divisibility tests
    // by 12 and by 3 further down.
    if (U == 24 && tri)
        return q <= 2 ? in ({ 6, 18 }) : (q == 3 && in ({ 3, 9, 15, 21 }));
    if (U == 24)
        return q <= 2 && p == 12;
    if (U == 28)
        return q <= 2 ? in ({ 4, 12, 20 }) : (q == 3 && in ({ 2, 6, 10, 16, 20, 24 }));
    if (tri && U % 12 == 0)
        return in ({ 3, 9, 15, 21 });
    if (U == 12)
        return q == 2 && p == 0;
    if (U % 3 == 0)
        return q <= 2 ? in ({ 6, 12 }) : (q == 3 && in ({ 3, 6 }));
    if (q <= 2)
        return in ({ 4, 12, 20, 28 });
    // The second half of the measure repeats the first: U 32 gives h 16 and so 18, 22, 26 and 30.
    // With U 16, h is 8 and the extra entries either repeat 10 and 14 or lie beyond the measure.
    const int h = U / 2;
    return q == 3 && in ({ 2, 6, 10, 14, h + 2, h + 6, h + 10, h + 14 });
}
} // namespace

KVRiffer::KVRiffer (KVInstrument* inst, KVPluginExtAPI* pluginApi, KVPluginController* pluginController,
                    KVVodivuzi* strummer)
    : KVGridClock (inst, 480, Grid { 2, 2, 16, 16, 120 }), api (pluginApi), instrument (inst), controller (pluginController),
      modWheelClock (std::make_unique<KVAutoModWheelV1> (pluginApi)), vodivuzi (strummer)
{
    for (auto& d : delayPool)
        d = std::make_unique<KVCtrlMsgDelay> (inst);
    for (auto& b : bendPool)
    {
        b = std::make_unique<KVAutoPitchWheel> (std::vector<KVBendPoint> {}, inst);
        // startBend fills the points on the audio thread and stops at the capacity, so reserving
        // here keeps it from allocating there.
        b->points.reserve (64);
    }
    setDiceTemplate (12);
}

KVRiffer::~KVRiffer()
{
    // Pool clocks must not stay in the instrument's running list (no block
    // runs while the processor is taken down).
    if (instrument != nullptr)
    {
        auto& list = instrument->clocks;
        auto owned = [this] (KVClock* c) {
            if (c == modWheelClock.get())
                return true;
            for (auto& d : delayPool)
                if (c == d.get())
                    return true;
            for (auto& b : bendPool)
                if (c == b.get())
                    return true;
            return false;
        };
        list.remove_if (owned);
    }
}

void KVRiffer::bind (KVPluginExtAPI* pluginApi, KVPluginController* pluginController, KVVodivuzi* strummer,
                     const int32_t* openStringNotes, const int32_t* stringChannels)
{
    api = pluginApi;
    // The mod wheel clock holds its own api pointer, which has to change together with the
    // riffer's.
    modWheelClock->api = pluginApi;
    controller = pluginController;
    vodivuzi = strummer;
    openNotes = openStringNotes;
    channelTable = stringChannels;
}

int KVRiffer::openNote (int lane) const
{
    if (lane < 0 || lane >= maxStrings)
        return 0;
    // Until bind supplies a table, the built-in open string notes apply.
    return openNotes != nullptr ? openNotes[lane] : GB_OPEN_STRING_NOTES[lane];
}

void KVRiffer::setParameter (int id, float value)
{
    // The riffer plays on the audio thread: the change acts on the engine now.
    const KVParameterList::AudioThreadScope audioThread;
    if (api != nullptr)
        api->setParameterFromAudio (id, value);
}

void KVRiffer::sendToEngine (KVCtrlMsg& msg)
{
    KVEngineRoad::sendCtrlMsg (instrument, msg);
}

int KVRiffer::playedVelocity (int v)
{
    // Scaling and spread apply only while the clock runs or exportHumanise is set; otherwise the
    // written velocity comes back unchanged and unclamped.
    if (! (on || exportHumanise))
        return v;
    // A velocity of 100 with a velocityProportion of 80 gives 80 before the random spread. The
    // lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
    v = v * velocityProportion / 100;
    v += KVUtility::drawSpread (velocityHumanise);
    return juce::jlimit (1, 127, v);
}

// Playback ------------------------------------------------------------------

void KVRiffer::turnOn (double newStep, double newMultiplier, double* quartersPerFrame, double startQuarter,
                       bool hitAtStart, bool shouldAutoDelete, bool shouldFollowHost)
{
    // Arming comes first, since delayFirstHit works from the clock's interval and increment.
    KVClock::turnOn (newStep, newMultiplier, quartersPerFrame, startQuarter, hitAtStart, shouldAutoDelete,
                     shouldFollowHost);
    // The first step falls ten frames after the start, so chord keys played
    // with the start key are in before it; the later steps keep the grid.
    delayFirstHit (10.0);
    setParameter (309, 0.0f);
    setParameter (28, 1.0f);
    strumming = false;
    legatoPending.fill (false);
}

void KVRiffer::turnOff()
{
    // A repeated call ends here, so the release message and the notes below go out once per run.
    if (! on)
        return;
    on = false;   // first, so that nested removals do not come back here
    if (instrument != nullptr)
    {
        instrument->removeClock (modWheelClock.get());
        instrument->removeClock (vodivuzi);
    }
    KVEngineRoad::sendCtrlType (instrument, KVCtrlMsg::ReleaseAllShort);
    KVEngineRoad::sendMidi (instrument, 0x90, 24, 80);
    KVEngineRoad::sendMidi (instrument, 0x80, 24, 80);
    if (controller != nullptr)
        controller->raiseGuiFlag (6);
    setParameter (18, 0.0f);
    setParameter (28, 0.0f);
}

void KVRiffer::startPlaying (bool syncToHost, double hostTempo, double* quartersPerFrame, double hostQuarter)
{
    const double riffTempo = editedRiff != nullptr && editedRiff->tempo > 0 ? editedRiff->tempo : 120.0;
    // A grid handed over since the last block counts from this start on.
    takeGridChanges();
    // Without host sync the step stretches the grid to keep the riff's own speed: a host at 120
    // and a riff at 60 give 2, so a step of 0.25 riff quarter lasts 0.5 host quarter, which is
    // 0.25 seconds in both tempos.
    KVEngineRoad::startClock (instrument, this, syncToHost ? 1.0 : hostTempo / riffTempo, playedGrid().ticksPerStep / 480.0,
                              quartersPerFrame, hostQuarter, true, false, true);
}

bool KVRiffer::endsNow (const KVRiffNote& n, int cur, int prev) const
{
    const int total = playedGrid().totalSteps;
    // A note may reach past the last step and then ends at the wrap: in a riff of 16 steps, a note
    // from 14 to 17 never meets prev 17, so it ends when cur is 0.
    return prev == n.end || (n.end >= total && n.begin < total && cur == 0);
}

const KVRiffNote* KVRiffer::covering (const std::list<KVRiffNote>& list, int step)
{
    // Both ends of a note count as covered, and where notes overlap the first in list order wins.
    for (auto& n : list)
        if (n.begin <= step && step <= n.end)
            return &n;
    return nullptr;
}

void KVRiffer::startDelay (const KVCtrlMsg* msg, const KVMidiEvent* event, double delaySteps, bool hitAtStart,
                           bool follow)
{
    KVCtrlMsgDelay* delay = nullptr;
    for (auto& d : delayPool)
        if (! d->isOn())
        {
            delay = d.get();
            break;
        }
    // A delay made here is started with autoDelete set, so the instrument deletes it when it
    // leaves the running list. A pooled delay must not be, because delayPool owns it.
    const bool fresh = delay == nullptr;
    if (fresh)
        delay = new KVCtrlMsgDelay (instrument);   // every pooled delay is busy: rare
    if (msg != nullptr)
        delay->setMessage (*msg);
    else if (event != nullptr)
        delay->setEvent (*event);
    // Scaling the step makes the first interval the whole wait: with step 1, multiplier 0.25 and
    // delaySteps 4, the hit falls 1 quarter from now unless hitAtStart is set.
    KVEngineRoad::startClock (instrument, delay, step * delaySteps, multiplier, increment, position, hitAtStart, fresh,
                              follow);
}

void KVRiffer::startBend (int lane, const KVRiffNote& note)
{
    auto* wheel = bendPool[(size_t) lane].get();
    // A bend still running on this string leaves the list before its points are replaced.
    if (wheel->isOn() && instrument != nullptr)
        instrument->removeClock (wheel);
    wheel->points.clear();
    for (size_t i = 0; i < note.bendPoints.size() && i < wheel->points.capacity(); ++i)
        wheel->points.push_back (note.bendPoints[i]);
    // The wheel gets at least one point, a flat one, even when the note has a bend type but no
    // curve.
    if (wheel->points.empty())
        wheel->points.push_back ({ 0.0, 0 });
    // The length of the note is divided into 1200 intervals: 4 steps at step 1 and multiplier 0.25
    // last 1 quarter, so the wheel hits every 1/1200 quarter.
    KVEngineRoad::startClock (instrument, wheel, step * (note.end - note.begin + 1) / 1200.0, multiplier, increment,
                              position, true, false, true);
}

bool KVRiffer::onHit()
{
    const auto riff = playingRiff;   // held for this hit; freed only on the message thread
    // hitIndex does not advance here, so this step is still to be played once adoptRiff brings a
    // riff.
    if (riff == nullptr)
        return false;

    const auto& grid = playedGrid();
    const int T = grid.totalSteps > 0 ? grid.totalSteps : 1;
    const int s = (int) hitIndex;
    // s keeps counting past the end of the riff. With T 16, s 17 gives cur 1 and prev 0, while s 0
    // gives prev -1, which matches no note that ends at step 0 or later.
    const int cur = s % T;
    const int prev = (s - 1) % T;
    const int strings = juce::jlimit (0, maxStrings, stringCount);

    // 1. FX sounds.
    for (auto& n : riff->lanes[KVRiff::fxList])
    {
        // The off goes before the on, so a note that fills the whole riff is released before it is
        // struck again: with begin 0 and end 15 in 16 steps, both happen at s 16.
        if (endsNow (n, cur, prev))
            KVEngineRoad::sendMidi (instrument, 0x80, getFxNote (n.articulation) & 0xFF, n.velocity & 0xFF);
        if (cur == n.begin)
            KVEngineRoad::sendMidi (instrument, 0x90, getFxNote (n.articulation) & 0xFF, n.velocity & 0xFF);
    }

    // 2. Strums.
    const auto& strums = riff->lanes[KVRiff::strumList];
    bool strumStarted = false;
    for (auto& n : strums)
    {
        if (cur == n.begin)
        {
            const auto* m = covering (strums, cur);
            startStrum (*riff, m != nullptr ? *m : n, cur, prev);
            strumStarted = true;
            break;
        }
        // The toggle goes off only if no strum covers this step, so strums that follow each other
        // directly keep it on.
        if (endsNow (n, cur, prev) && covering (strums, cur) == nullptr && strumming)
        {
            setParameter (18, 0.0f);
            strumming = false;
        }
    }

    // 3. String note-ons.
    std::array<int, maxStrings> playedFret;
    playedFret.fill (-1);
    // When a strum has started, startStrum has already passed the string notes of this step to the
    // strummer as a chord, so they get no note-ons of their own.
    if (! strumStarted)
    {
        bool firstOfHit = true;
        for (int lane = 0; lane < strings; ++lane)
            for (auto& n : riff->lanes[(size_t) lane])
            {
                if (n.begin != cur)
                    continue;
                const int k = getArticulationKeyswitch (n.articulation, firstOfHit, false);
                firstOfHit = false;
                // One mod wheel serves all strings, so a new string note ends the vibrato still
                // running from an earlier one.
                if (instrument != nullptr)
                    instrument->removeClock (modWheelClock.get());
                // A string with a pending legato gets no articulation keyswitch, because section 4
                // sent note 28 or 29 for it when the earlier note began.
                if (k != -1 && ! legatoPending[(size_t) lane])
                {
                    KVEngineRoad::sendMidi (instrument, 0x90, k & 0xFF, 80);
                    KVEngineRoad::sendMidi (instrument, 0x80, k & 0xFF, 80);
                }

                KVCtrlMsg msg;
                msg.type = KVCtrlMsg::NoteOn;
                msg.ext.string = lane;
                msg.ext.fret = n.fret;
                msg.ext.velocity = playedVelocity (n.velocity);
                if (n.bendType != 0)
                {
                    startBend (lane, n);
                    msg.ext.respondsToBend = true;
                }
                if (n.vibratoPercentage > 0)
                {
                    setParameter (17, n.vibratoPercentage / 100.0f);
                    // The length is already in quarters, hence the multiplier of 1.0 in the call
                    // below: 4 steps at step 1 and multiplier 0.25 with a duration of 50 percent
                    // give 0.5 quarter.
                    const double length = step * multiplier * (n.end - n.begin + 1) * n.durationPercentage * (double) 0.01f;
                    KVEngineRoad::startClock (instrument, modWheelClock.get(), length, 1.0, increment, position, true,
                                              false, true);
                    msg.ext.respondsToMod = true;
                }
                // Copied before sending, because sendToEngine passes msg on by non-const reference
                // and the delayed note-off must start from the unprocessed fields.
                KVCtrlMsg off = msg;
                sendToEngine (msg);
                playedFret[(size_t) lane] = n.fret;

                // A shortened note without legato is released by a delay: 4 steps at 50 percent
                // end after 2. Section 4 releases notes of 100 percent or with legato, so no note
                // takes both paths.
                if (n.durationPercentage <= 99 && n.legato == 0)
                {
                    off.type = KVCtrlMsg::NoteOff;
                    off.ext.velocity = n.offVelocity;
                    startDelay (&off, nullptr, (double) ((n.end - n.begin + 1) * n.durationPercentage) / 100.0, false,
                                false);
                }
                legatoPending[(size_t) lane] = false;
            }
    }

    // 4. String note-offs and legato.
    bool slideOutSent = false;
    // This has to run after the note-ons, since playedFret must already hold the frets struck in
    // this hit.
    for (int lane = 0; lane < strings; ++lane)
    {
        for (auto& n : riff->lanes[(size_t) lane])
        {
            if (! endsNow (n, cur, prev) || ! (n.durationPercentage == 100 || n.legato != 0))
                continue;
            if (! strumStarted && n.fret == playedFret[(size_t) lane])
                continue;   // the same fret was just struck again
            KVCtrlMsg off;
            off.type = KVCtrlMsg::NoteOff;
            off.ext.string = lane;
            off.ext.fret = n.fret;
            off.ext.velocity = n.offVelocity;
            if (n.legato == 1)
                startDelay (&off, nullptr, 0.0, true, false);   // after the next note has started
            else
                sendToEngine (off);
        }
        for (auto& n : riff->lanes[(size_t) lane])
        {
            if (n.begin != cur || n.legato == 0)
                continue;
            if (n.legato == 1 || n.legato == 2)
            {
                KVEngineRoad::sendMidi (instrument, 0x90, n.legato == 1 ? 28 : 29, 80);
                // Stays set until the next note on this string begins. Section 3 clears it earlier
                // in the same hit, so a legato note that starts now sets it afresh.
                legatoPending[(size_t) lane] = true;
            }
            else if (n.legato == 3 && ! slideOutSent)
            {
                slideOutSent = true;
                const auto event = KVEngineRoad::makeEvent (0x90, 27, n.velocity & 0xFF);
                // A note of 4 steps with expressionPosition 50 sends the event 2 steps after it
                // begins. slideOutSent limits this to one event per hit, however many strings
                // slide out.
                startDelay (nullptr, &event, (n.end - n.begin + 1) * n.expressionPosition * (double) 0.01f, false, true);
            }
        }
    }

    // 5. Metronome.
    if (metronomeOn && grid.stepsPerBar > 0
        && clicksOnGrid (isTripletGrid (grid), grid.quantize, grid.stepsPerBar, s % grid.stepsPerBar))
        KVEngineRoad::sendMidi (instrument, 0x90, getFxNote (1) & 0xFF, metronomeVelocity & 0xFF);

    if (controller != nullptr)
        controller->raiseGuiFlag (6);

    // 7. Timing humanisation of the next hit.
    const int32_t d = KVUtility::drawSpread (swing) / 2;
    // Ticks become a fraction of a step: d 12 on a step of 120 ticks makes the next hit 0.1
    // interval late. hitIndex itself stays whole, so the offsets do not add up over the riff.
    hitOffset = grid.ticksPerStep > 0 ? (double) d / grid.ticksPerStep : 0.0;
    hitIndex += 1.0;
    return false;
}

void KVRiffer::startStrum (const KVRiff& riff, const KVRiffNote& m, int cur, int prev)
{
    const auto& strums = riff.lanes[KVRiff::strumList];
    const int strings = juce::jlimit (0, maxStrings, stringCount);

    // 1. Release what rings unless the same chord goes on.
    if (hitIndex >= 1.0)
    {
        // Strings keep ringing only if a strum covered the previous step and no string changes its
        // fret. A string with a note on just one side of the change does not count as changed.
        bool release = covering (strums, prev) == nullptr;
        if (! release)
            for (int lane = 0; lane < strings; ++lane)
            {
                const auto* a = covering (riff.lanes[(size_t) lane], prev);
                const auto* b = covering (riff.lanes[(size_t) lane], cur);
                if (a != nullptr && b != nullptr && a->fret != b->fret)
                    release = true;
            }
        if (release)
            KVEngineRoad::sendCtrlType (instrument, KVCtrlMsg::ReleaseAllShort);
    }

    // 2. The strum toggle and the chord type shown.
    setParameter (18, 1.0f);
    strumming = true;
    setParameter (376, (float) m.chordType);

    // 3. The articulation.
    const int k = getArticulationKeyswitch (m.articulation, true, false);
    if (k != -1)
    {
        KVEngineRoad::sendMidi (instrument, 0x90, k & 0xFF, 80);
        KVEngineRoad::sendMidi (instrument, 0x80, k & 0xFF, 80);
    }

    // Without a strummer the toggle, the chord type and the keyswitch above have still been sent;
    // only the strum itself is left out.
    if (vodivuzi == nullptr)
        return;

    // 4. A user chord of the string notes that begin with the strum: the
    // preset index of C major position 1, then the frets of those notes.
    int32_t frets[6] = { -1, -1, -1, -1, -1, -1 };
    for (int lane = 0; lane < juce::jmin (6, strings); ++lane)
    {
        const auto* n = covering (riff.lanes[(size_t) lane], m.begin);
        if (n != nullptr && n->begin == m.begin)
            frets[lane] = n->fret;
    }
    vodivuzi->setUserChord (frets);

    // 5, 6. The strum at the riff's own tempo.
    const bool muted = getArticulationAcronym (m.articulation).contains ("PM");
    vodivuzi->init (m.downStroke ? KVVodivuzi::upAscending : KVVodivuzi::downDescending, muted, m.velocity, true, false);
    const double riffTempo = riff.tempo > 0 ? riff.tempo : 120.0;
    // The factor is quarter notes per millisecond: a tempo of 120 is 2 quarters per second, hence
    // 0.002.
    vodivuzi->startStrum (m.strumTime, riffTempo / 60.0 / 1000.0, increment, position);

    // 7. The pick animation.
    if (controller != nullptr)
        controller->raiseGuiFlag (m.downStroke ? 2 : 3);
}

void KVRiffer::playClickStrum (double* quartersPerFrame, double hostQuarter)
{
    // The notes the control module holds end with the short release; voices
    // it does not hold (other players, noises) keep sounding.
    if (instrument != nullptr && instrument->controlModule != nullptr)
    {
        KVCtrlMsg release;
        release.type = KVCtrlMsg::ReleaseAllShort;
        // Calls the control module directly, so unlike sendToEngine this release does not go on to
        // the MIDI output or to configVoices.
        instrument->controlModule->processCtrlMsg (release);
    }
    if (vodivuzi == nullptr)
        return;
    vodivuzi->init (clickDownStroke ? KVVodivuzi::upAscending : KVVodivuzi::downDescending, clickMuted, clickVelocity,
                    true, false);
    vodivuzi->startStrum (clickStrumTime, clickMultiplier, quartersPerFrame, hostQuarter);
}

bool KVRiffer::metronomeClicks (int ts, int q, int U, int p)
{
    // Shares the click table with onHit, so both follow one pattern; here the triplet test comes
    // from the time signature instead of the ticks.
    return clicksOnGrid (isTripletSignature (ts), q, U, p);
}

int KVRiffer::getHarmonicNote (int lane, int fret, int)
{
    static const int harmonic[10] = { 31, 0, 24, 0, 19, 0, 28, 0, 0, 12 };
    // Frets outside 3 to 12 use 0. With an open note of 40, fret 12 reads 12 and the result is 40,
    // while fret 7 reads 19 and the result is 47.
    const int h = fret >= 3 && fret <= 12 ? harmonic[fret - 3] : 0;
    return openNote (lane) + h - 12;
}

// Snapshots and history ---------------------------------------------------------

void KVRiffer::notifyRiffChanged()
{
    // onHit reads playingRiff, so an edit is not heard until it has been published here and
    // adoptRiff has fetched it.
    if (editedRiff != nullptr)
        ring.publish (*editedRiff);
}

void KVRiffer::adoptRiff()
{
    ring.adoptNewest (playingRiff);
}

void KVRiffer::riffInital (bool notify)
{
    if (editedRiff == nullptr)
        return;
    for (int list = 0; list < KVRiff::numLists; ++list)
    {
        if (list == KVRiff::spareList)
            continue;
        // Lane numbers follow the list index except for strums, whose list 8 carries strumLane.
        // The spare list has no lane number, so its notes keep theirs.
        const int lane = list == KVRiff::strumList ? strumLane : list;
        for (auto& n : editedRiff->lanes[(size_t) list])
            n.lane = lane;
    }
    editedRiff->setSaveState (true);
    history.clear (true);
    historyPosition = 0;
    // The copy is taken after the riff is marked as saved and becomes entry 0, the oldest state
    // that undo can return to.
    history.add (new KVRiff (*editedRiff));
    if (notify)
        notifyRiffChanged();
}

void KVRiffer::riffModified()
{
    if (editedRiff == nullptr)
        return;
    // Marked before the copy below is made, so the stored version carries the unsaved state too.
    editedRiff->setSaveState (false);
    // A new edit after an undo abandons the versions that were undone: redo
    // must not bring them back over this one.
    const int kept = juce::jlimit (0, history.size(), (int) historyPosition + 1);
    // With 5 versions and position 2, kept is 3: entries 0 to 2 stay, two are removed, and the new
    // version becomes entry 3.
    history.removeRange (kept, history.size() - kept);
    history.add (new KVRiff (*editedRiff));
    historyPosition = history.size() - 1;
    notifyRiffChanged();
}

bool KVRiffer::undo()
{
    if (editedRiff == nullptr || historyPosition <= 0 || historyPosition > history.size())
        return false;
    // The whole riff is replaced, including its name and saved flag, so going back to the entry
    // stored by riffInital also brings back its saved state.
    --historyPosition;
    *editedRiff = *history[historyPosition];
    notifyRiffChanged();
    return true;
}

bool KVRiffer::redo()
{
    // The newest entry has nothing after it. With an empty history size() - 1 is -1, so a position
    // of 0 returns false as well.
    if (editedRiff == nullptr || historyPosition >= history.size() - 1)
        return false;
    ++historyPosition;
    *editedRiff = *history[historyPosition];
    notifyRiffChanged();
    return true;
}
