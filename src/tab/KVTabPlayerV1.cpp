#include "tab/KVTabPlayerV1.h"

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVVodivuzi.h"
#include "plugin/KVPluginController.h"
#include "generators/KVUtility.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalAppInfo.h"
#include "tab/KVTabBendModule.h"
#include "tab/KVTabFileLoader.h"
#include "tab/KVTabFingering.h"
#include "tab/KVTabNoteModule.h"
#include "tab/KVTabTremoloPickingModule.h"
#include "tab/KVTabTrillModule.h"
#include "tab/KVTabVibratoModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

int stringIndexOf (const KVTabNote& n) { return juce::jlimit (0, 5, 6 - n.string); }

/** How long the instrument takes to slide over `frets` frets (the notes it
    runs through, the last one included) when asked at `velocity`. */
double slideMilliseconds (int velocity, int frets)
{
    int pace = KVSlideSmoother::paceForVelocity (velocity);
    double ms = 0.0;
    for (int k = 1; k < frets; ++k)
    {
        if (pace >= 20)
            pace -= 4;
        ms += pace;
    }
    return ms;
}

double slideFraction (const KVTabBeat& b)
{
    const int l = b.getTicks();
    if (l <= 960) return 0.5;
    if (l >= 1920) return 0.25;
    return 0.5 - 0.25 * (l - 960) / 960.0;
}
}

KVTabPlayer::KVTabPlayer (KVInstrument* inst, KVPluginExtAPI* api) : pluginApi (api), instrument (inst)
{
    modules.reserve (64);
    for (auto& v : letRingNotes)
        v.reserve (8);
    exportSettings.random = [] { return KVUtility::xorshift(); };
}

void KVTabPlayer::bind (KVVodivuzi* strummerToUse, KVPluginController* controllerToUse)
{
    strummer = strummerToUse;
    controller = controllerToUse;
}

KVTabPlayer::~KVTabPlayer()
{
    if (instrument != nullptr)
        instrument->removeClock (&driver);
}

// ---------------------------------------------------------------- loading

bool KVTabPlayer::load (juce::String path)
{
    const juce::File file (path);
    if (! juce::File::isAbsolutePath (path))
        return false;
    return setSong (KVTabFileLoader::readFile (file, fourStringMode));
}

bool KVTabPlayer::setSong (std::unique_ptr<KVTabSong> newSong)
{
    if (newSong == nullptr)
        return false;
    const int index = KVTabFileLoader::findPlayableTrack (*newSong);
    if (index < 0)
        return false;
    // Everything the song needs is made here, on the loading thread: the
    // audio thread's lock is held below only for the swap.
    auto loaded = std::make_shared<LoadedSong>();
    loaded->song = std::move (*newSong);
    newSong.reset();
    for (auto& t : loaded->song.tracks)
        loaded->unplayedNotes.push_back (KVTabFingering::fit (t));
    auto newForm = KVTabSongForm::of (loaded->song);
    std::vector<bool> reported (loaded->unplayedNotes.size(), false);

    {
        // The audio thread holds this lock through a whole tick, so the song
        // it plays is never freed under it; the old song dies below, off it.
        const juce::ScopedLock lock (songLock);
        std::swap (ownedSong, loaded);
        song = &ownedSong->song;
        std::swap (form, newForm);
        orderIndex = 0;
        lastBeat = nullptr;
        lastMeasure = lastBeatIndex = lastOrderIndex = -1;
        for (auto& v : letRingNotes)
            v.clear();
        releaseAfterSwap = isOn();
        refusal = nullptr;
        // A track or a beat asked of the old song means nothing in this one:
        // the load chooses its track (posted below) and starts at the top.
        owedTrack = -1;
        owedJump = 0;
        makeTrackCurrent (index, 0);
        numTracks = (int) song->tracks.size();
        {
            const std::lock_guard<std::mutex> page (publishedLock);
            published = ownedSong;
            std::swap (unplayedReported, reported);
        }
    }
    setParameter (412, (float) index);
    // A development host shows what the song asks that the guitar cannot give.
    if (const auto unplayed = takeUnplayedReport(); unplayed.isNotEmpty())
        std::fprintf (stderr, "%s\n", unplayed.toRawUTF8());
    return true;
}

std::shared_ptr<const KVTabPlayer::LoadedSong> KVTabPlayer::publishedSong (int& trackIndex) const
{
    // The track is chosen under songLock, and the song is published under
    // songLock too: under publishedLock the two belong together.
    const std::lock_guard<std::mutex> page (publishedLock);
    trackIndex = chosenTrack.load();
    return published;
}

juce::String KVTabPlayer::takeUnplayedReport()
{
    int index = -1;
    {
        const std::lock_guard<std::mutex> page (publishedLock);
        index = chosenTrack.load();
        if (index < 0 || (size_t) index >= unplayedReported.size() || unplayedReported[(size_t) index])
            return {};
        unplayedReported[(size_t) index] = true;
    }
    return describeUnplayedNotes();
}

void KVTabPlayer::makeTrackCurrent (int index, int measure)
{
    currentTrackIndex = index;
    chosenTrack = index;
    track = &song->tracks[(size_t) index];
    measureCount = (int) track->measures.size();
    measureIndex = measure < (int) track->measures.size() ? measure : 0;
    orderIndex = juce::jmax (0, form.entryOf (measureIndex, orderIndex));
    beatIndex = 0;
    nextBeat = beatAt (measureIndex, 0);
    positionPending = true;
    changed = true;
}

juce::String KVTabPlayer::describeUnplayedNotes() const
{
    int index = -1;
    const auto loaded = publishedSong (index);
    if (loaded == nullptr || index < 0 || index >= (int) loaded->unplayedNotes.size()
        || loaded->unplayedNotes[(size_t) index].empty())
        return {};
    const auto& list = loaded->unplayedNotes[(size_t) index];
    juce::String text = juce::String ((int) list.size()) + (list.size() == 1 ? " note lies" : " notes lie")
                        + " beyond the guitar's strings and stay silent:";
    for (size_t k = 0; k < list.size() && k < 8; ++k)
        text << (k == 0 ? " " : ", ") << "measure " << (list[k].measure + 1) << " beat " << (list[k].beat + 1)
             << " (" << juce::MidiMessage::getMidiNoteName (list[k].pitch, true, true, 4) << ")";
    if (list.size() > 8)
        text << ", ...";
    return text;
}

juce::String KVTabPlayer::getRefusal() const
{
    const char* reason = refusal.load();
    return reason != nullptr ? "Track " + juce::String (refusedTrack.load() + 1) + " cannot be played: " + reason : juce::String();
}

bool KVTabPlayer::selectTrack (int index)
{
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
    {
        // A load is swapping the song in: the choice is made at the next
        // block's start. The load's own choice, posted after it, follows it.
        if (index < 0 || index >= numTracks.load())
            return false;
        owedTrack = index;
        return true;
    }
    owedTrack = -1;   // this choice is the latest
    return chooseTrack (index);
}

int KVTabPlayer::getChosenTrackIndex() const
{
    const int owed = owedTrack.load();
    return owed >= 0 ? owed : currentTrackIndex.load();
}

bool KVTabPlayer::chooseTrack (int index)
{
    if (song == nullptr || index < 0 || index >= (int) song->tracks.size())
        return false;
    if (const char* reason = KVTabFileLoader::whyUnplayable (song->tracks[(size_t) index]))
    {
        // Refused: the user is told why, the track that played stops, and
        // the choice stands with nothing to play, so that no other track
        // plays in its place.
        refusedTrack = index;
        refusal = reason;
        if (isOn())
        {
            turnOff();
            setParameter (410, 0.0f);
        }
        currentTrackIndex = index;
        chosenTrack = -1;
        track = nullptr;
        measureCount = 0;
        nextBeat = lastBeat = nullptr;
        lastMeasure = lastBeatIndex = lastOrderIndex = -1;
        measureIndex = beatIndex = orderIndex = 0;
        positionPending = true;
        changed = true;
        raiseFlag (11);   // the tab page refreshes and shows the reason
        return false;
    }
    refusal = nullptr;
    makeTrackCurrent (index, measureIndex);
    return true;
}

// ---------------------------------------------------------------- queries

KVTabBeat* KVTabPlayer::beatAt (int measure, int beat) const
{
    if (track == nullptr || measure < 0 || measure >= (int) track->measures.size())
        return nullptr;
    auto& beats = track->measures[(size_t) measure].beats;
    return beat >= 0 && beat < (int) beats.size() ? &beats[(size_t) beat] : nullptr;
}

const KVTabBeat* KVTabPlayer::beatAfter (int measure, int beat) const
{
    // The first voice's next beat: beats that only a second voice starts lie
    // inside the first voice's beats.
    const auto* b = beatAt (measure, beat);
    if (b == nullptr)
        return nullptr;
    const int end = b->start + b->getTicks();
    const auto& beats = track->measures[(size_t) measure].beats;
    for (size_t k = (size_t) beat + 1; k < beats.size(); ++k)
        if (beats[k].start >= end)
            return &beats[k];
    return beatAt (measure + 1, 0);
}

int KVTabPlayer::getNumBeats (int measure) const
{
    const juce::ScopedLock lock (songLock);
    if (track == nullptr || measure < 0 || measure >= (int) track->measures.size())
        return 0;
    return (int) track->measures[(size_t) measure].beats.size();
}

double KVTabPlayer::getBeatShare (int measure, int beat) const
{
    const juce::ScopedLock lock (songLock);
    const auto* b = beatAt (measure, beat);
    if (b == nullptr)
        return 0.0;
    const int length = track->measures[(size_t) measure].header.getLength();
    return length > 0 ? beatLength (*b) * 960.0 / length : 0.0;
}

bool KVTabPlayer::measureHasMarker (int measure) const
{
    // Asked by the tab navigation on the audio thread: a load holding the
    // song moves the cursor to its start, so a marker of the old song no longer counts.
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked() || track == nullptr || measure < 0 || measure >= (int) track->measures.size())
        return false;
    return KVTabSong::shownText (track->measures[(size_t) measure].header.marker).isNotEmpty();
}

double KVTabPlayer::beatLength (const KVTabBeat& b)
{
    // Triplet feel plays a written pair of equal notes long-short, 2:1.
    const double f = b.tripletFeelRole == 1 ? 4.0 / 3.0 : b.tripletFeelRole == 2 ? 2.0 / 3.0 : 1.0;
    return b.getTicks() * f / 960.0;
}

int KVTabPlayer::measureLength (int measure) const
{
    // A measure lasts what its time signature says; a damaged signature falls
    // back to the written beats, and so does a pickup (up to its signature).
    const auto& m = track->measures[(size_t) measure];
    const int length = m.header.getLength();
    const bool pickup = measure == 0 && song != nullptr && song->pickup;
    if (length > 0 && ! pickup)
        return length;
    const int end = m.writtenLength();
    return juce::jmax (1, length > 0 ? juce::jmin (end, length) : end);
}

int KVTabPlayer::tickOf (int measure, const KVTabBeat& b) const
{
    const int written = juce::jmax (0, b.start - track->measures[(size_t) measure].header.start);
    return written + (b.tripletFeelRole == 2 ? b.getTicks() / 3 : 0);
}

double KVTabPlayer::graceLead (const KVTabBeat& b) const
{
    // A grace note written before the beat sounds its own length ahead of it.
    double lead = 0.0;
    for (auto& n : b.voices[0].notes)
        if (n.effect.grace && ! n.effect.graceOnBeat && ! n.tied)
            lead = juce::jmax (lead, n.effect.graceDuration == 3 ? 0.25 : n.effect.graceDuration == 2 ? 0.125 : 0.0625);
    return lead;
}

double KVTabPlayer::tiedLength (const KVTabBeat& b) const
{
    const auto* next = beatAfter (measureIndex, beatIndex);
    return beatLength (b) + (next != nullptr && next->hasTie != 0 ? beatLength (*next) : 0.0);
}

// ---------------------------------------------------------------- engine

void KVTabPlayer::sendNote (int type, int stringIndex, int fret, int velocity, int groupId, float attackOffset)
{
    KVCtrlMsg m;
    m.type = type;
    m.ext.string = stringIndex;
    m.ext.fret = fret;
    if (velocity >= 0)
        m.ext.velocity = velocity;
    if (groupId >= 0)
        m.ext.groupId = groupId;
    m.ext.attackOffset = attackOffset;
    if (startingBeat && type == KVCtrlMsg::NoteOn && stringIndex >= 0 && stringIndex < 6 && fret >= 0 && fret < 64)
        startedNow[(size_t) stringIndex] |= uint64_t (1) << fret;
    if (instrument == nullptr || instrument->controlModule == nullptr)
        return;
    instrument->controlModule->processCtrlMsg (m);
    instrument->convertMessageToMidi (m);
    instrument->audioModule.configVoices (m);
}

void KVTabPlayer::sendMidiNote (int status, int note, int velocity)
{
    if (instrument == nullptr || instrument->controlModule == nullptr)
        return;
    KVMidiEvent e;
    e.status = (uint8_t) status;
    e.data1 = (uint8_t) juce::jlimit (0, 127, note);
    e.data2 = (uint8_t) juce::jlimit (0, 127, velocity);
    KVCtrlMsg m;
    instrument->controlModule->processMidi (e, m);
    instrument->convertMessageToMidi (m);
    instrument->audioModule.configVoices (m);
}

void KVTabPlayer::setParameter (int id, float value)
{
    if (pluginApi != nullptr)
        pluginApi->setParameterFromAudio (id, value);
}

int KVTabPlayer::playedVelocity (int v, int* beforeClamp) const
{
    static const int from[] = { 31, 47, 63, 79, 111, 127 };
    static const int to[] = { 30, 50, 60, 80, 110, 125 };
    for (int i = 0; i < 6; ++i)
        if (v == from[i])
        {
            v = to[i];
            break;
        }
    const int s = (int) ((float) v * (velocityProportion.load() / 100.0f));
    const int g = juce::jmax (0, velocityHumanise.load());
    const int u = s + (int) (KVUtility::xorshift() % (uint64_t) (2 * g + 1)) - g;
    if (beforeClamp != nullptr)
        *beforeClamp = u;
    return juce::jlimit (1, 127, u);
}

// ---------------------------------------------------------------- transport

void KVTabPlayer::turnOn (double newStep, double newMultiplier, double* quartersPerFrame, double startQuarter,
                          bool hitAtStart, bool shouldAutoDelete, bool shouldFollowHost)
{
    if (isOn() || ! canPlay())
        return;
    // The clock is the clocks' thread's own: it starts now, at this frame,
    // whoever holds the song.
    KVClock::turnOn (newStep, newMultiplier, quartersPerFrame, startQuarter, hitAtStart, shouldAutoDelete, shouldFollowHost);
    increment = quartersPerFrame;
    driver.turnOn (0.0, 1.0, quartersPerFrame, startQuarter, true, false, false);
    if (instrument != nullptr)
        instrument->addClock (&driver);
    startOwed = true;
    const juce::ScopedTryLock lock (songLock);
    if (lock.isLocked())
        finishOwed();
}

void KVTabPlayer::finishOwed()
{
    // In the order asked: a stop before the start that followed it.
    if (stopOwed)
        releaseLastBeat();
    if (startOwed)
    {
        startOwed = false;
        startSounding();
    }
}

void KVTabPlayer::startSounding()
{
    // Left over when an instrument reset dropped the player and its driver
    // without a stop (the reset itself released every voice).
    modules.clear();
    for (size_t i = 0; i < 6; ++i)
    {
        stringEffects[i].slide = false;
        stringEffects[i].hammer = false;
        letRingNotes[i].clear();
    }
    slidingTo.fill (-1);

    if (! positionPending && lastMeasure >= 0)
    {
        measureIndex = lastMeasure;
        beatIndex = lastBeatIndex;
        orderIndex = juce::jmax (0, lastOrderIndex);
        nextBeat = lastBeat;
        positionPending = true;
    }

    setParameter (308, 0.0f);
    setParameter (309, 0.0f);
    setParameter (311, 12.0f);
    setParameter (316, 0.0f);
    setParameter (28, 1.0f);
    setTuners();
}

void KVTabPlayer::setTuners()
{
    if (track == nullptr || track->strings.size() < 6)
        return;
    int d[6];
    int lo = 0, hi = -100;
    for (int i = 0; i < 6; ++i)
    {
        d[i] = track->strings[(size_t) i].value - KVTabFingering::standardOpenNotes[i];
        lo = juce::jmin (lo, d[i]);
        hi = juce::jmax (hi, d[i]);
    }
    const int shift = lo <= -3 ? hi : 0;
    for (int i = 0; i < 6; ++i)
    {
        const int t = d[i] - shift;
        if (t >= -2 && t <= 0)
            setParameter (305 - i, (float) t);
    }
}

void KVTabPlayer::turnOff()
{
    if (! isOn())
        return;
    // Everything stops now, still as a running player (the settings it puts
    // back must not read as a stop of every player); only the last beat's
    // release and its ringing strings, which are the song's, wait while a
    // load holds the song, for the next block that gets it.
    startOwed = false;
    stopOwed = true;
    {
        const juce::ScopedTryLock lock (songLock);
        if (lock.isLocked())
            releaseLastBeat();
    }
    stopSounding();
    KVClock::turnOff();
    if (instrument != nullptr)
        instrument->removeClock (&driver);
}

void KVTabPlayer::releaseLastBeat()
{
    stopOwed = false;
    if (! positionPending)
        beatOff();
    for (auto& notes : letRingNotes)
        notes.clear();
}

void KVTabPlayer::stopSounding()
{
    // A strummed beat stops with the tab: its strings still to come stay silent.
    if (strummer != nullptr && strummer->isOn() && instrument != nullptr)
        instrument->removeClock (strummer);

    sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    dropModules();
    sendMidiNote (0x90, 24, 80);
    sendMidiNote (0x80, 24, 80);

    setParameter (311, 2.0f);
    setParameter (16, 0.0f);
    setParameter (17, 0.0f);
    setParameter (309, 1.0f);
    setParameter (28, 0.0f);
    setParameter (18, 0.0f);

    for (auto& effect : stringEffects)
    {
        effect.slide = false;
        effect.hammer = false;
    }
    slidingTo.fill (-1);
    for (int id = 300; id <= 305; ++id)
        setParameter (id, 0.0f);
}

void KVTabPlayer::dropModules()
{
    modules.clear();
}

bool KVTabPlayer::tick()
{
    // The beat first: a beat that starts now ends the modules of the notes
    // it follows before they could play into it, and the modules it starts
    // run in this frame, from this frame's quarter.
    const double framePosition = position;
    const bool finished = KVClock::tick();
    if (on && ! finished)
        runModules (framePosition);
    return finished;
}

bool KVTabPlayer::tickModules()
{
    // A load holds the lock only to swap; skipping one frame then is harmless.
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return false;

    // A start made while a load held the song sets up here;
    // a driver left over by a stopped player leaves the list.
    finishOwed();
    return ! isOn();
}

void KVTabPlayer::runModules (double framePosition)
{
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return;
    finishOwed();
    if (modulesBehindHost)
    {
        // The block start found the lock taken: the modules take the host's
        // position now, as it stands at this frame, as they would have
        // from the block start on.
        modulesBehindHost = false;
        for (auto& m : modules)
            m->setPpqStart (framePosition);
    }
    if (releaseAfterSwap)
    {
        releaseAfterSwap = false;
        modules.clear();
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    }

    for (size_t i = 0; i < modules.size();)
    {
        auto& m = modules[i];
        if (! m->tick() && m->isOn())
            ++i;
        else
            modules.erase (modules.begin() + (long) i);
    }
}

void KVTabPlayer::setPpqStart (double hostPosition)
{
    // The player's own position is the clocks' thread's alone; the modules
    // are the song's, and a load may hold them.
    KVClock::setPpqStart (hostPosition);
    const juce::ScopedTryLock lock (songLock);
    modulesBehindHost = ! lock.isLocked();
    if (modulesBehindHost)
        return;
    for (auto& m : modules)
        m->setPpqStart (hostPosition);
}

std::pair<int, int> KVTabPlayer::beatAtHostPosition (int bar, double fraction) const
{
    if (fraction >= 0.995)
        return { bar + 1, 0 };
    if (fraction <= 0.005)
        return { bar, 0 };
    if (track == nullptr || bar < 0 || bar >= (int) track->measures.size())
        return { -1, 0 };
    double sum = 0.0;
    const int beats = (int) track->measures[(size_t) bar].beats.size();
    for (int k = 0; k + 1 < beats; ++k)
    {
        sum += getBeatShare (bar, k);
        if (std::abs (fraction - sum) <= 0.005)
            return { bar, k + 1 };
    }
    return { -1, 0 };
}

bool KVTabPlayer::followStandingHost (int bar, double fraction)
{
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return false;
    const auto target = beatAtHostPosition (bar, fraction);
    return target.first >= 0 && moveToBeat (target.first, target.second, -1);
}

namespace
{
// A jump handed over in one word: the measure, the beat and the playing
// order's entry (plus one, 0 for none), and a mark that one is there.
constexpr int measureBits = 24, beatBits = 16, entryBits = 23;
constexpr uint64_t jumpMark = uint64_t (1) << 63;

uint64_t field (uint64_t word, int shift, int bits) { return (word >> shift) & ((uint64_t (1) << bits) - 1); }
}

bool KVTabPlayer::jumpToBeat (int measure, int beat, int nearEntry)
{
    if (instrument == nullptr || instrument->ownsClocksHere())
    {
        const juce::ScopedTryLock lock (songLock);
        if (lock.isLocked())
        {
            owedJump = 0;   // this jump is the latest
            return moveToBeat (measure, beat, nearEntry);
        }
    }
    // Another thread (the tab page), or a load holds the song: only the
    // clocks' thread moves the position, at its next block's start.
    return offerJump (measure, beat, nearEntry);
}

bool KVTabPlayer::offerJump (int measure, int beat, int nearEntry)
{
    const int64_t entry = (int64_t) juce::jmax (-1, nearEntry) + 1;
    if (measure < 0 || beat < 0 || measure >= (1 << measureBits) || beat >= (1 << beatBits) || entry >= (1 << entryBits))
        return false;
    owedJump = jumpMark | (uint64_t) measure | ((uint64_t) beat << measureBits)
             | ((uint64_t) entry << (measureBits + beatBits));
    return true;
}

void KVTabPlayer::takeOwedChanges()
{
    if (! stopOwed && ! startOwed && owedTrack.load() < 0 && owedJump.load() == 0)
        return;
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return;   // a load is still swapping: the next block
    finishOwed();
    if (const int index = owedTrack.exchange (-1); index >= 0)
        chooseTrack (index);
    if (const uint64_t jump = owedJump.exchange (0); jump != 0)
        moveToBeat ((int) field (jump, 0, measureBits), (int) field (jump, measureBits, beatBits),
                    (int) field (jump, measureBits + beatBits, entryBits) - 1);
}

bool KVTabPlayer::moveToBeat (int measure, int beat, int nearEntry)
{
    if (song == nullptr || beatAt (measure, beat) == nullptr)
        return false;

    if (isOn())
    {
        // Running: what sounds stops, and the new beat plays at the next frame
        // from where the clock (following the host) stands now.
        if (! positionPending)
            beatOff();
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
        dropModules();
        hitOffset = 0.0;
        const double interval = getInterval();
        hitIndex = interval > 0.0 ? (position - start) / interval : hitIndex;
    }
    measureIndex = measure;
    beatIndex = beat;
    nextBeat = beatAt (measure, beat);
    if (nearEntry >= 0)
        orderIndex = juce::jmax (0, form.entryOf (measure, nearEntry));
    else
        orderIndex = (measure == 0 && beat == 0) ? 0 : juce::jmax (0, form.entryOf (measure, orderIndex));
    positionPending = true;
    changed = true;
    raiseFlag (10);
    return true;
}

// ---------------------------------------------------------------- hits

bool KVTabPlayer::onHit()
{
    hitIndex += 1.0;   // a hit counts itself
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
    {
        hitIndex -= 1.0;   // a load is swapping the song: play this beat next frame
        return false;
    }
    finishOwed();   // a start made while the load held the song sets up before its first beat
    if (releaseAfterSwap)
    {
        releaseAfterSwap = false;
        modules.clear();
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    }
    if (track == nullptr || nextBeat == nullptr)
        return songEnd();

    if (positionPending)
        onsetHit = hitIndex - 1.0;   // this hit
    if (beatIndex == 0 && ! positionPending)
    {
        for (int i = 0; i < 6; ++i)
            if (! letRingNotes[(size_t) i].empty() && ! letRingNotes[(size_t) i].front().tieOrigin)
                releaseLetRing (i, KVCtrlMsg::NoteOff);
    }

    startedNow.fill (0);
    startingBeat = true;
    beatOn();
    startingBeat = false;
    if (positionPending)
        positionPending = false;
    else
        beatOff();
    startedNow.fill (0);
    endedEarly.fill (-1);

    lastBeat = nextBeat;
    lastMeasure = measureIndex;
    lastBeatIndex = beatIndex;
    lastOrderIndex = orderIndex;
    onsetHit += advance();
    timeNextHit();
    changed = true;
    raiseFlag (10);
    return false;
}

bool KVTabPlayer::songEnd()
{
    turnOff();
    if (track == nullptr)
        return true;
    orderIndex = 0;
    measureIndex = form.order.empty() ? 0 : juce::jlimit (0, juce::jmax (0, (int) track->measures.size() - 1), (int) form.order[0]);
    beatIndex = 0;
    nextBeat = beatAt (measureIndex, 0);
    positionPending = true;
    setParameter (410, 0.0f);
    changed = true;
    return true;
}

double KVTabPlayer::advance()
{
    // Returns the time from the beat just played to the next one, in clock
    // intervals.
    const auto next = following (lastMeasure, lastBeatIndex, orderIndex);
    orderIndex = next.entry;
    if (next.beat < 0)
    {
        // The song is over: the next hit, at the end of its last measure, stops the player.
        nextBeat = nullptr;
        return next.quarters;
    }
    measureIndex = next.measure;
    beatIndex = next.beat;
    nextBeat = beatAt (next.measure, next.beat);
    return next.quarters;
}

KVTabPlayer::Following KVTabPlayer::following (int m, int beat, int entry) const
{
    // The song's form gives the measures' order, their time signatures their
    // lengths and its tempo map their speed.
    const auto& measures = track->measures;
    const int count = (int) measures.size();
    const int entries = (int) form.order.size();
    const auto* played = beatAt (m, beat);
    if (played == nullptr)
        return { m, -1, juce::jmax (0, entries - 1), 0.0 };
    const int from = tickOf (m, *played);
    const int length = measureLength (m);

    // Beats that only a second voice starts lie inside the first voice's
    // beats (a Guitar Pro 5 reader appends them); the first voice skips them.
    // Beats written past the measure's end do not play.
    const auto& beats = measures[(size_t) m].beats;
    const int end = played->start + played->getTicks();
    for (int k = beat + 1; k < (int) beats.size(); ++k)
        if (beats[(size_t) k].start >= end)
        {
            const int at = tickOf (m, beats[(size_t) k]);
            if (at >= length)
                break;
            return { m, k, entry, form.quarters (m, from, at) };
        }

    double span = form.quarters (m, from, length);
    for (int steps = 0; steps <= entries; ++steps)
    {
        if (++entry >= entries)
        {
            if (! loop.load())
                break;
            entry = 0;
        }
        const int next = form.order[(size_t) entry];
        if (next >= count)
            continue;
        const auto& nextBeats = measures[(size_t) next].beats;
        const int nextLength = measureLength (next);
        if (! nextBeats.empty() && tickOf (next, nextBeats[0]) < nextLength)
            return { next, 0, entry, span + form.quarters (next, 0, tickOf (next, nextBeats[0])) };
        span += form.quarters (next, 0, nextLength);   // a measure without beats is a measure of rest
    }
    return { m, -1, juce::jmax (0, entries - 1), span };
}

void KVTabPlayer::timeNextHit()
{
    double lead = 0.0;
    if (nextBeat != nullptr)
    {
        const int t = tickOf (measureIndex, *nextBeat);
        lead = graceLead (*nextBeat) * form.quarters (measureIndex, t, t + 960);
    }
    hitIndex = onsetHit - lead;
    const int g = juce::jmax (0, swing.load());
    const auto r = KVUtility::xorshift();
    hitOffset = ((double) (int64_t) (r % (uint64_t) (2 * g + 1)) - g) / 960.0;
}

// ---------------------------------------------------------------- beats

void KVTabPlayer::releaseLetRing (int i, int type)
{
    auto& list = letRingNotes[(size_t) i];
    if (list.empty())
        return;
    sendNote (type, i, getCapo() + list.front().value, -1);
    list.clear();
}

double KVTabPlayer::hostQuarters (double songQuarters) const
{
    // The song's quarters at the beat being played last as long as the song's
    // tempo there and the player's tempo relation to the host make them.
    if (nextBeat == nullptr)
        return songQuarters * getInterval();
    const int t = tickOf (measureIndex, *nextBeat);
    return songQuarters * getInterval() * form.quarters (measureIndex, t, t + 960);
}

void KVTabPlayer::addModule (std::unique_ptr<KVTabModule> module, double songQuarters)
{
    // Effects inside a beat keep their place in the music whatever its tempo.
    module->start (juce::jmax (1.0e-6, hostQuarters (songQuarters)), increment, position, measureIndex, beatIndex);
    modules.push_back (std::move (module));
}

void KVTabPlayer::beatOn()
{
    const auto& b = *nextBeat;
    const KVTabBeat* p = lastBeat;
    // A slide reaches the note it was written into only when it was started
    // in the beat just before (not across a jump).
    slidIn = positionPending ? std::array<int, 6> {{ -1, -1, -1, -1, -1, -1 }} : slidingTo;
    slidingTo.fill (-1);

    if (b.hasTie == 0 && ! positionPending)
    {
        setParameter (16, 0.0f);
        setParameter (17, 0.0f);
        if (p != nullptr && (p->effect.strokeDirection != 0 || p->hasTie != 0) && b.effect.strokeDirection == 0)
            setParameter (18, 0.0f);
    }

    if (b.voices[0].notes.empty())
    {
        restBeat (b, p);
        tiedFret.fill (-1);
        playSecondVoice (b);
        return;
    }

    for (auto& n : b.voices[0].notes)
    {
        if (n.effect.deadNote)
            continue;
        const int i = stringIndexOf (n);
        const auto& effect = stringEffects[(size_t) i];
        if (! letRingNotes[(size_t) i].empty() && ! effect.hammer && ! effect.slide)
        {
            if (! n.tied)
                sendNote (KVCtrlMsg::ReleaseString, i, getCapo() + letRingNotes[(size_t) i].front().value, -1);
            letRingNotes[(size_t) i].clear();
        }
        if (n.effect.letRing)
            letRingNotes[(size_t) i].push_back (n);
    }

    if (b.hasTie == 0)
    {
        sendMidiNote (0x90, 24, 80);
        sendMidiNote (0x80, 24, 80);
        if (b.hasSlide && b.slideType == 4)
        {
            sendNote (KVCtrlMsg::ReleaseAll, -1, -1, -1);
            sendMidiNote (0x90, 27, 80);
        }
        if (b.hasPalmMute)
        {
            sendMidiNote (0x90, 26, 80);
            sendMidiNote (0x80, 26, 80);
        }
    }

    if (b.effect.tremoloBar)
    {
        KVTabNote bar;
        bar.effect.bend = true;
        bar.effect.bendPoints = b.effect.tremoloBarPoints;
        addModule (std::make_unique<KVTabBendModule> (bar, *this), tiedLength (b) / 1200.0);
    }
    if (b.effect.beatVibrato)
    {
        KVTabNote vib;
        vib.effect.vibrato = true;
        addModule (std::make_unique<KVTabVibratoModule> (vib, *this, true), 0.005);
    }
    if (b.hasSlide && b.slideType == 2)
    {
        KVTabNote out;
        out.effect.slide = true;
        out.effect.slideType = 2;
        addModule (std::make_unique<KVTabNoteModule> (out, *this, true), slideFraction (b) * beatLength (b));
    }

    for (auto& n : b.voices[0].notes)
    {
        if (n.effect.bend)
            addModule (std::make_unique<KVTabBendModule> (n, *this), tiedLength (b) / 1200.0);
        if (n.effect.vibrato)
            addModule (std::make_unique<KVTabVibratoModule> (n, *this, false), 0.0025);
        const int played = getCapo() + n.value;
        if (n.effect.slide && n.effect.slideType == 3 && n.value > 0 && played <= 21)
        {
            KVTabNote target;
            target.value = juce::jmin (22, played + 4) - getCapo();
            target.velocity = n.velocity;
            target.string = n.string;
            target.effect.slide = true;
            target.effect.slideType = 3;
            const double at = slideFraction (b) * beatLength (b);
            addModule (std::make_unique<KVTabNoteModule> (target, *this, true), at + 0.1);
            addModule (std::make_unique<KVTabNoteModule> (target, *this, false), at + 0.2);
        }
        if (n.effect.slide && (n.effect.slideType == 0 || n.effect.slideType == 1))
            slideToNext (b, n);
    }

    endBeforeHarmonicChange (b);
    if (b.effect.strokeDirection != 0)
        strum (b, p, b.voices[0].notes);
    else
        pickNotes (b);

    for (auto& n : b.voices[0].notes)
        stringEffects[(size_t) stringIndexOf (n)] = n.effect;
    endAtWrittenLength (b);
    playSecondVoice (b);

    // A tie carries a note only into the very next beat.
    tiedFret.fill (-1);
    for (auto& n : b.voices[0].notes)
        if (n.tieOrigin && ! n.effect.deadNote)
            tiedFret[(size_t) stringIndexOf (n)] = n.value;
}

void KVTabPlayer::endBeforeHarmonicChange (const KVTabBeat& b)
{
    // A natural harmonic sounds on its string's open key, which a stopped
    // note on that string may share: between the two, the note before ends
    // before the new one starts, or its end would cut the new note.
    if (positionPending || lastBeat == nullptr)
        return;
    auto natural = [] (const KVTabNote& n) { return n.effect.harmonic && n.effect.harmonicType == 0; };
    for (auto& n : b.voices[0].notes)
        for (auto& last : lastBeat->voices[0].notes)
        {
            const auto i = (size_t) stringIndexOf (last);
            if (last.string != n.string || natural (last) == natural (n) || continuesTie (n) || n.effect.deadNote
                || last.effect.deadNote || last.effect.letRing || ! reachable (last) || endedEarly[i] >= 0)
                continue;
            sendNote (KVCtrlMsg::NoteOff, (int) i, getCapo() + last.value, -1);
            endedEarly[i] = last.value;
        }
}

bool KVTabPlayer::restFollows (const KVTabBeat& b) const
{
    const int m = measureIndex;
    const double end = tickOf (m, b) + beatLength (b) * 960.0;
    const auto& beats = track->measures[(size_t) m].beats;
    const int written = b.start + b.getTicks();
    for (size_t k = (size_t) beatIndex + 1; k < beats.size(); ++k)
        if (beats[k].start >= written)
        {
            const int at = tickOf (m, beats[k]);
            return at < measureLength (m) ? at > end + 0.5 : end + 0.5 < measureLength (m);
        }
    if (end + 0.5 < measureLength (m))
        return true;
    // The measure is full: the next measure to play must start with a beat.
    const int entries = (int) form.order.size();
    int entry = orderIndex + 1;
    if (entry >= entries)
    {
        if (! loop.load())
            return false;
        entry = 0;
    }
    if (entries == 0)
        return false;
    const int next = form.order[(size_t) entry];
    if (next < 0 || next >= (int) track->measures.size())
        return false;
    const auto& nextBeats = track->measures[(size_t) next].beats;
    return nextBeats.empty() || tickOf (next, nextBeats[0]) > 0;
}

void KVTabPlayer::endAtWrittenLength (const KVTabBeat& b)
{
    // A note lasts what it is written to last: when nothing is written after
    // it, it does not ring on through the rest up to the next written beat.
    // A note tied into the beat after that rest (out of an incomplete measure
    // into the next) holds through it: the tie chain ends it.
    if (! restFollows (b))
        return;
    const auto next = following (measureIndex, beatIndex, orderIndex);
    const KVTabBeat* after = next.beat >= 0 ? beatAt (next.measure, next.beat) : nullptr;
    for (auto& n : b.voices[0].notes)
        if (! n.effect.deadNote && ! n.effect.letRing && soundsAsWritten (n) && ! tieCarriedInto (n, after))
            addModule (std::make_unique<KVTabNoteModule> (n, *this, false), beatLength (b));
}

bool KVTabPlayer::tieCarriedInto (const KVTabNote& n, const KVTabBeat* next)
{
    if (! n.tieOrigin || next == nullptr)
        return false;
    return std::any_of (next->voices[0].notes.begin(), next->voices[0].notes.end(), [&n] (const KVTabNote& o) {
        return o.string == n.string && o.tied && o.value == n.value;
    });
}

bool KVTabPlayer::continuesTie (const KVTabNote& n) const
{
    return n.tied && tiedFret[(size_t) stringIndexOf (n)] == n.value;
}

void KVTabPlayer::playSecondVoice (const KVTabBeat& b)
{
    // The second voice keeps its own rhythm: the notes it starts while this
    // beat of the first voice lasts sound at their written ticks and end after
    // their written lengths, whatever the first voice plays meanwhile.
    const auto& beats = track->measures[(size_t) measureIndex].beats;
    const int end = b.start + b.getTicks();
    bool keyed = ! b.voices[0].notes.empty() && b.hasTie == 0;   // the sustain key of this beat was sent
    // A stroke the second voice writes where the first voice rests strums its notes.
    const bool strummed = b.voices[0].notes.empty() && b.effect.strokeDirection != 0 && ! b.voices[1].notes.empty();
    if (strummed)
        strum (b, positionPending ? nullptr : lastBeat, b.voices[1].notes);
    for (size_t k = (size_t) beatIndex; k < beats.size(); ++k)
    {
        const auto& v = beats[k];
        if (k != (size_t) beatIndex && (v.start <= b.start || v.start >= end))
            continue;
        const double offset = (v.start - b.start) / 960.0;
        const double length = v.voices[1].duration.getTicks() / 960.0;
        for (auto& n : v.voices[1].notes)
        {
            if (strummed && k == (size_t) beatIndex && ! n.tieOrigin && ! n.effect.deadNote)
            {
                auto off = std::make_unique<KVTabNoteModule> (n, *this, false);
                off->ownRhythm = true;
                addModule (std::move (off), length);
                continue;
            }
            const bool doubled = k == (size_t) beatIndex
                                 && std::any_of (b.voices[0].notes.begin(), b.voices[0].notes.end(), [&n] (const KVTabNote& o) {
                                        return o.string == n.string && o.value == n.value;
                                    });
            if (doubled)
                continue;   // the first voice plays it
            // A tie from no earlier note on its string continues nothing: the note is struck.
            if (! n.tied || n.tiedMeasure < 0)
            {
                if (offset > 0.0)
                {
                    auto on = std::make_unique<KVTabNoteModule> (n, *this, true);
                    on->asPlainNote = true;
                    on->ownRhythm = true;
                    addModule (std::move (on), offset);
                }
                else
                {
                    if (! keyed)
                    {
                        sendMidiNote (0x90, 24, 80);
                        sendMidiNote (0x80, 24, 80);
                        keyed = true;
                    }
                    simpleNoteOn (n);
                }
            }
            if (! n.tieOrigin && ! n.effect.deadNote)
            {
                auto off = std::make_unique<KVTabNoteModule> (n, *this, false);
                off->ownRhythm = true;
                addModule (std::move (off), offset + length);
            }
        }
    }
}

void KVTabPlayer::slideToNext (const KVTabBeat& b, const KVTabNote& n)
{
    // A shift or legato slide runs while this note sounds and reaches the
    // next note on the string on that note's beat. The instrument slides
    // fret by fret at a pace set by the velocity it is asked with: the
    // slowest pace from the note's own velocity up that fits the second part
    // of the beat, started so that its last fret falls just before the beat.
    const auto* next = beatAfter (measureIndex, beatIndex);
    if (next == nullptr || ! soundsAsWritten (n))
        return;
    const KVTabNote* target = nullptr;
    for (auto& o : next->voices[0].notes)
        if (o.string == n.string)
            target = &o;
    if (target == nullptr || target->tied || ! soundsAsWritten (*target))
        return;
    // Within two frets the instrument's own legato slide plays on the beat.
    const int frets = std::abs (target->value - n.value);
    if (frets <= 2)
        return;

    const double quartersPerMs = increment != nullptr && instrument != nullptr ? *increment * instrument->sampleRate / 1000.0 : 0.002;
    const double msPerQuarter = hostQuarters (1.0) / quartersPerMs;
    if (! (msPerQuarter > 0.0))
        return;
    // Grace notes bring the next beat early: the slide is over before them.
    const double end = juce::jmax (0.0, beatLength (b) - graceLead (*next));
    const double window = juce::jmax (0.0, end - slideFraction (b) * beatLength (b)) * msPerQuarter;
    int velocity = juce::jlimit (31, 127, target->velocity);
    while (velocity < 127 && slideMilliseconds (velocity, frets) > window)
        ++velocity;
    constexpr double earlyMs = 2.0;   // the last fret sounds before the next beat's key switches
    const double at = juce::jmax (0.0, end - (slideMilliseconds (velocity, frets) + earlyMs) / msPerQuarter);

    auto module = std::make_unique<KVTabNoteModule> (*target, *this, true);
    module->slideVelocity = velocity;
    addModule (std::move (module), at);
    slidingTo[(size_t) stringIndexOf (n)] = target->value;
}

void KVTabPlayer::restoreArticulation (const KVTabBeat& b)
{
    // Legato and harmonic key switches hold until the next articulation key:
    // the beat's own articulation comes back for the notes after them.
    sendMidiNote (0x90, 24, 80);
    sendMidiNote (0x80, 24, 80);
    if (b.hasPalmMute)
    {
        sendMidiNote (0x90, 26, 80);
        sendMidiNote (0x80, 26, 80);
    }
}

void KVTabPlayer::restBeat (const KVTabBeat& b, const KVTabBeat* p)
{
    if (b.hasTie != 0 || positionPending)
        return;
    if (p != nullptr && p->effect.strokeDirection != 0 && b.effect.strokeDirection == 0)
        sendMidiNote (0x90, 92, 30);
    for (int i = 0; i < juce::jmin (6, getStringCount()); ++i)
    {
        stringEffects[(size_t) i].slide = false;
        stringEffects[(size_t) i].hammer = false;
        auto& list = letRingNotes[(size_t) i];
        if (! list.empty())
        {
            if (! list.front().tieOrigin)
                sendNote (KVCtrlMsg::NoteOff, i, getCapo() + list.front().value, -1);
            list.clear();
        }
    }
}

void KVTabPlayer::strum (const KVTabBeat& b, const KVTabBeat* p, const std::vector<KVTabNote>& notes)
{

    if (! positionPending && p != nullptr && (p->effect.strokeDirection != 0 || p->hasTie != 0) && ! p->voices[0].notes.empty())
    {
        bool changes = false, rings = false;
        for (auto& q : p->voices[0].notes)
        {
            rings = rings || q.effect.letRing;
            for (auto& n : notes)
                changes = changes || (n.string == q.string && n.value != q.value);
        }
        if (changes && ! rings)
            sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    }
    setParameter (18, 1.0f);

    // The beat's strings as a chord of the strummer: its own fingering ("User"),
    // each string at the fret it sounds (with the capo, as picked notes are),
    // leaving out the strings the guitar cannot sound as written.
    int sum = 0;
    int32_t frets[6] = { -1, -1, -1, -1, -1, -1 };
    bool any = false;
    for (auto& n : notes)
    {
        sum += playedVelocity (n.velocity);
        if (continuesTie (n) || ! soundsAsWritten (n))
            continue;
        frets[stringIndexOf (n)] = getCapo() + n.value;
        any = true;
    }
    const int average = sum / (int) notes.size();
    if (! any || strummer == nullptr)
    {
        if (! any)
            sendMidiNote (0x90, 77, average);
        return;
    }

    strummer->setUserChord (frets);
    setParameter (376, 30.0f);

    // The stroke's written speed, in proportion, unless the strummer's own time is fixed.
    const double quartersPerSecond = increment != nullptr && instrument != nullptr ? *increment * instrument->sampleRate.load() : 2.0;
    int ms = juce::jlimit (1, 1000, strumTimeMs.load());
    if (! strumTimeFixed.load() && b.effect.strokeValue > 0)
    {
        const double x = b.effect.strokeValue == 64
                             ? 0.012
                             : (strumTimeProportion.load() / 100.0) * ((4.0 / b.effect.strokeValue) / quartersPerSecond);
        ms = juce::jlimit (1, 1000, (int) std::lround (1.0 + juce::jlimit (0.0, 1.0, x) * 999.0));
        setParameter (20, (float) ms);
    }

    if (b.hasPalmMute)
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    const bool down = b.effect.strokeDirection == 2;   // from the lowest string
    strummer->init (down ? KVVodivuzi::upAscending : KVVodivuzi::downDescending, false, b.effect.popping ? 127 : average,
                    ms < 300, false);
    // Strummed strings keep what their notes say: accents, popped and tapped strings.
    for (auto& n : notes)
    {
        const auto i = (size_t) stringIndexOf (n);
        if (frets[i] < 0)
            continue;
        if (n.effect.accentuated || n.effect.heavyAccentuated)
            strummer->stringVelocity[i] = 126;
        if (b.effect.popping)
            strummer->stringGroup[i] = n.string + 12;
        if (b.effect.tapping && n.value > 0)
            strummer->stringGroup[i] = n.string;
    }
    strummer->startStrum (ms, quartersPerSecond / 1000.0, increment, position);
    raiseFlag (down ? 2 : 3);
}

bool KVTabPlayer::reachable (const KVTabNote& n) const
{
    return n.value >= 0 && getCapo() + n.value <= 22;
}

bool KVTabPlayer::soundsAsWritten (const KVTabNote& n) const
{
    const int played = getCapo() + n.value;
    if (n.value < 0 || played > 22 || n.effect.deadNote)
        return false;
    // A natural harmonic sounds only over the frets that have one.
    if (n.effect.harmonic && n.effect.harmonicType == 0 && getCapo() == 0)
        return n.value == 3 || n.value == 5 || n.value == 7 || n.value == 9 || n.value == 12;
    return true;
}

void KVTabPlayer::raiseFlag (int flag)
{
    if (controller != nullptr)
        controller->raiseGuiFlag (flag);
}

void KVTabPlayer::pickNotes (const KVTabBeat& b)
{
    const auto& notes = b.voices[0].notes;
    if (b.hasDeadNote)
    {
        const int v = playedVelocity (b.deadNoteVelocity);
        int note = -1;
        if (b.effect.slapping)
        {
            static const int slapped[] = { 102, 101, 103, 89, 92, 90 };
            const int k = getStringCount() - notes[0].string;
            if (k >= 0 && k <= 5)
                note = slapped[k];
        }
        else
            note = b.hasGhostNote ? 91 : 93 + (beatIndex % 4);
        if (note >= 0)
            sendMidiNote (0x90, note, v);
    }

    const double lead = positionPending ? 0.0 : graceLead (b);
    bool switched = false;   // a key switch of an earlier note of this beat still holds
    for (auto& n : notes)
    {
        if (continuesTie (n))
            continue;
        const int i = stringIndexOf (n);
        const auto& e = n.effect;
        // A grace belongs to its note: where no string reaches the note, the
        // grace (a fret on the note's written string) stays silent with it.
        if (e.grace && ! reachable (n))
            continue;
        if (e.slideType != 2 && e.slideType != 3)
        {
            if (e.trill && ! e.harmonic)
            {
                auto trill = std::make_unique<KVTabTrillModule> (n, *this);
                trill->trillAbove = n.value < e.trillFret;
                addModule (std::move (trill), e.trillDuration.getTicks() / 960.0);
            }
            if (e.tremoloPicking)
            {
                // The strikes that fall inside the beat; the next beat's start is not one of them.
                const double every = e.tremoloPickingDuration.getTicks() / 960.0;
                const int strikes = every > 0.0 ? (int) std::ceil (tiedLength (b) / every - 1.0e-6) - 1 : 0;
                if (strikes > 0)
                    addModule (std::make_unique<KVTabTremoloPickingModule> (n, *this, strikes), every);
            }
            if (e.staccato)
                addModule (std::make_unique<KVTabNoteModule> (n, *this, false), 0.0625);
        }

        const auto& previous = stringEffects[(size_t) i];
        // Reached by a slide of the last beat: a legato slide's note already
        // sounds; a shift slide's note is struck again, plainly.
        const bool reached = slidIn[(size_t) i] == n.value;
        if (reached && previous.slideType == 1)
            continue;
        const bool hammered = previous.hammer;
        const bool slid = ! reached && ! hammered && previous.slide && (previous.slideType == 0 || previous.slideType == 1);
        if (switched && ! hammered && ! slid && ! e.harmonic)
            restoreArticulation (b);
        if (hammered)
            sendMidiNote (0x90, 29, n.velocity);
        else if (slid)
            sendMidiNote (0x90, 28, n.velocity);
        if (e.harmonic)
            sendMidiNote (0x90, 25, 80);
        switched = hammered || slid || e.harmonic;

        const int played = getCapo() + n.value;
        if (e.slide && e.slideType == 5 && n.value >= 1 && played <= 21)
        {
            sendNote (KVCtrlMsg::NoteOn, i, juce::jmin (22, played + 4), playedVelocity (n.velocity));
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), 0.1);
        }
        else if (e.grace && ! e.graceOnBeat && positionPending)
        {
            // Nothing sounds before the beat the player starts on (the song's
            // start, a jump, a resume): its grace is left out, and the main
            // note keeps its beat. Starting earlier would move every later
            // note off the host's beats.
            simpleNoteOn (n);
        }
        else if (e.grace)
        {
            if (e.graceDead)
                sendMidiNote (0x90, 93, playedVelocity (e.graceVelocity));
            else
                sendNote (KVCtrlMsg::NoteOn, i, getCapo() + e.graceFret, playedVelocity (e.graceVelocity));
            // A grace before the beat was hit early by the beat's lead: its
            // main note falls on the written beat with the others.
            const double own = e.graceDuration == 3 ? 0.25 : e.graceDuration == 2 ? 0.125 : 0.0625;
            const double delay = ! e.graceOnBeat && lead > 0.0 ? lead : own;
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), delay);
        }
        else if (lead > 0.0)
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), lead);   // on the beat, after the grace notes
        else
            simpleNoteOn (n);
    }
}

void KVTabPlayer::simpleNoteOn (const KVTabNote& n)
{
    const int played = getCapo() + n.value;
    if (! soundsAsWritten (n))
        return;

    int u = 0;
    int velocity = playedVelocity (n.velocity, &u);
    int group = -1;
    float attack = 0.0f;
    if (nextBeat != nullptr)
    {
        const auto& e = nextBeat->effect;
        if (e.fadeIn)
            attack = 2.0f;
        if (e.popping)
            group = n.string + 12;
        if (e.tapping && n.value > 0)
            group = n.string;
    }
    if (n.effect.accentuated || n.effect.heavyAccentuated || u >= 127)
        velocity = 126;
    if (n.effect.harmonic && ! (n.effect.harmonicType == 0 && getCapo() == 0))
        velocity = 127;
    sendNote (KVCtrlMsg::NoteOn, stringIndexOf (n), played, velocity, group, attack);
}

void KVTabPlayer::beatOff()
{
    if (lastBeat == nullptr)
        return;
    const KVTabBeat* b = nextBeat;
    auto sameString = [b] (const KVTabNote& n, auto predicate) {
        if (b == nullptr)
            return false;
        for (auto& other : b->voices[0].notes)
            if (other.string == n.string && predicate (other))
                return true;
        return false;
    };

    for (auto& n : lastBeat->voices[0].notes)
    {
        const int i = stringIndexOf (n);
        // A tie holds its note only when the next beat continues it.
        const bool carried = tieCarriedInto (n, b);
        if (! carried)
        {
            for (size_t k = 0; k < modules.size();)
            {
                auto& m = *modules[k];
                const bool madeNow = m.beatMeasure == measureIndex && m.beatIndex == beatIndex;
                const bool concerns = m.note.string == n.string || m.note.effect.vibrato || m.note.effect.bend;
                if (madeNow || ! concerns || m.ownRhythm)
                {
                    ++k;
                    continue;
                }
                if (m.isTrill() && static_cast<KVTabTrillModule&> (m).atTrillFret
                    && ! sameString (n, [&m] (const KVTabNote& o) { return o.value == m.note.effect.trillFret; }))
                    sendNote (KVCtrlMsg::NoteOff, i, getCapo() + m.note.effect.trillFret, -1);
                modules.erase (modules.begin() + (long) k);
            }
        }

        // The next beat has already sounded its notes: a release of the same
        // string and fret would cut the new note, which replaced this one.
        const bool replaced = sameString (n, [&n] (const KVTabNote& o) { return o.value == n.value && ! o.effect.deadNote; });
        // Nor may it cut a note the new beat has just started on that string
        // and fret: a grace on the same fret, a second voice's note.
        const bool startedAgain = n.value >= 0 && getCapo() + n.value < 64
                                  && ((startedNow[(size_t) i] >> (getCapo() + n.value)) & 1u) != 0;
        // A note no string reaches never sounded: a note-off for it would
        // end nothing, or another note.
        if (replaced || carried || startedAgain || n.effect.deadNote || ! reachable (n) || endedEarly[(size_t) i] == n.value)
            continue;
        const auto& ring = letRingNotes[(size_t) i];
        if (ring.empty() || ring.front().value != n.value)
            sendNote (KVCtrlMsg::NoteOff, i, getCapo() + n.value, -1);
    }
}

// ---------------------------------------------------------------- export

juce::MidiMessageSequence KVTabPlayer::renderMidi()
{
    // Rendered from the song as published to the page, which nobody changes
    // once loaded: playback never waits for an export, nor an export for
    // playback.
    int index = -1;
    const auto loaded = publishedSong (index);
    if (loaded == nullptr || index < 0 || index >= (int) loaded->song.tracks.size())
        return {};
    auto settings = exportSettings;
    settings.velocityProportion = velocityProportion.load();
    settings.velocityHumanise = settings.humanise ? velocityHumanise.load() : 0;
    settings.swing = settings.humanise ? swing.load() : 0;
    return KVTabMidiExporter::render (loaded->song, index, settings);
}

juce::String KVTabPlayer::generateFile()
{
    juce::String title;
    int index = -1;
    if (const auto loaded = publishedSong (index))
        title = KVTabSong::shownText (loaded->song.title);
    const auto sequence = renderMidi();
    if (sequence.getNumEvents() == 0)
        return {};
    setParameter (18, 0.0f);

    const auto folder = juce::File (LocalAppInfo::getInstance().getKVPath()).getChildFile ("Temp Mid Tab");
    const auto file = folder.getChildFile (juce::File::createLegalFileName (title) + ".mid");
    return KVTabMidiExporter::writeFile (sequence, file) ? file.getFullPathName() : juce::String();
}
