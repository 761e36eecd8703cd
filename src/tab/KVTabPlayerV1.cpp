#include "tab/KVTabPlayerV1.h"

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVUtility.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalAppInfo.h"
#include "tab/KVTabBendModule.h"
#include "tab/KVTabFileLoader.h"
#include "tab/KVTabNoteModule.h"
#include "tab/KVTabTremoloPickingModule.h"
#include "tab/KVTabTrillModule.h"
#include "tab/KVTabVibratoModule.h"

#include <algorithm>

namespace
{
constexpr int standardOpenNotes[6] = { 64, 59, 55, 50, 45, 40 };   // string 1 first

int stringIndexOf (const KVTabNote& n) { return juce::jlimit (0, 5, 6 - n.string); }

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

    {
        // The audio thread holds this lock through a whole tick, so the song
        // it plays is never freed under it; the old song dies below, here.
        const juce::ScopedLock lock (songLock);
        std::swap (ownedSong, newSong);
        song = ownedSong.get();
        repeatPass = 0;
        alternateEnding = 0;
        lastBeat = nullptr;
        lastMeasure = lastBeatIndex = -1;
        for (auto& v : letRingNotes)
            v.clear();
        releaseAfterSwap = isOn();
        makeTrackCurrent (index, 0);
    }
    setParameter (412, (float) index);
    return true;
}

void KVTabPlayer::makeTrackCurrent (int index, int measure)
{
    currentTrackIndex = index;
    track = &song->tracks[(size_t) index];
    measureIndex = measure < (int) track->measures.size() ? measure : 0;
    beatIndex = 0;
    nextBeat = beatAt (measureIndex, 0);
    positionPending = true;
    changed = true;
}

bool KVTabPlayer::selectTrack (int index)
{
    const juce::ScopedLock lock (songLock);
    if (song == nullptr || index < 0 || index >= (int) song->tracks.size())
        return false;
    const auto& t = song->tracks[(size_t) index];
    if (t.percussion || t.twelveString || t.grandStaff || t.measures.empty() || t.strings.size() != 6)
        return false;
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
    if (auto* b = beatAt (measure, beat + 1))
        return b;
    return beatAt (measure + 1, 0);
}

int KVTabPlayer::getNumMeasures() const
{
    const juce::ScopedLock lock (songLock);
    return track != nullptr ? (int) track->measures.size() : 0;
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
    return length > 0 ? (double) b->getTicks() / length : 0.0;
}

double KVTabPlayer::beatLength (const KVTabBeat& b)
{
    const double f = b.tripletFeelRole == 1 ? 1.5 : b.tripletFeelRole == 2 ? 0.5 : 1.0;
    return b.getTicks() * f / 960.0;
}

double KVTabPlayer::tiedLength (const KVTabBeat& b) const
{
    const auto* next = beatAfter (measureIndex, beatIndex);
    return beatLength (b) + (next != nullptr && next->hasTie != 0 ? beatLength (*next) : 0.0);
}

// ---------------------------------------------------------------- engine

juce::CriticalSection& KVTabPlayer::getClockLock()
{
    return instrument != nullptr ? instrument->clockLock : ownClockLock;
}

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
    // Lock order everywhere: the instrument's clock list, then the song.
    const juce::ScopedLock clockHold (getClockLock());
    const juce::ScopedLock lock (songLock);
    if (isOn())
        return;
    KVClock::turnOn (newStep, newMultiplier, quartersPerFrame, startQuarter, hitAtStart, shouldAutoDelete, shouldFollowHost);
    increment = quartersPerFrame;
    // Left over when an instrument reset dropped the player and its driver
    // without a stop (the reset itself released every voice).
    modules.clear();
    for (size_t i = 0; i < 6; ++i)
    {
        stringEffects[i].slide = false;
        stringEffects[i].hammer = false;
        letRingNotes[i].clear();
    }
    driver.turnOn (0.0, 1.0, quartersPerFrame, startQuarter, true, false, false);
    if (instrument != nullptr)
        instrument->addClock (&driver);

    if (! positionPending && lastMeasure >= 0)
    {
        measureIndex = lastMeasure;
        beatIndex = lastBeatIndex;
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
        d[i] = track->strings[(size_t) i].value - standardOpenNotes[i];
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
    const juce::ScopedLock clockHold (getClockLock());
    const juce::ScopedLock lock (songLock);
    if (! isOn())
        return;
    stopSounding();
    KVClock::turnOff();
    if (instrument != nullptr)
        instrument->removeClock (&driver);
}

void KVTabPlayer::stopSounding()
{
    if (! positionPending)
        beatOff();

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

    for (size_t i = 0; i < 6; ++i)
    {
        stringEffects[i].slide = false;
        stringEffects[i].hammer = false;
        letRingNotes[i].clear();
    }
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
    const bool finished = KVClock::tick();
    if (on && ! finished)
        runModules();
    return finished;
}

bool KVTabPlayer::tickModules()
{
    // A load holds the lock only to swap; skipping one frame then is harmless.
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return false;

    // Stopped through the base class (the running list's removeClock or an
    // instrument reset): finish the stop here, and let the list drop the driver.
    if (! isOn())
    {
        stopSounding();
        return true;
    }
    return false;
}

void KVTabPlayer::runModules()
{
    const juce::ScopedTryLock lock (songLock);
    if (! lock.isLocked())
        return;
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
    const juce::ScopedLock lock (songLock);
    for (auto& m : modules)
        m->setPpqStart (hostPosition);
    KVClock::setPpqStart (hostPosition);
}

bool KVTabPlayer::jumpToBeat (int measure, int beat)
{
    const juce::ScopedLock clockHold (getClockLock());
    const juce::ScopedLock lock (songLock);
    if (song == nullptr || beatAt (measure, beat) == nullptr)
        return false;

    if (isOn())
    {
        const double keepStep = step;
        auto* qpf = increment;
        const double here = position;
        turnOff();
        turnOn (keepStep, 1.0, qpf, here, true, false, true);
    }
    measureIndex = measure;
    beatIndex = beat;
    nextBeat = beatAt (measure, beat);
    positionPending = true;
    if ((measure == 0 && beat == 0) || track->measures[(size_t) measure].header.repeatOpen)
        repeatPass = alternateEnding = 0;
    changed = true;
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
    if (releaseAfterSwap)
    {
        releaseAfterSwap = false;
        modules.clear();
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);
    }
    if (track == nullptr || nextBeat == nullptr)
        return songEnd();

    if (beatIndex == 0 && ! positionPending)
    {
        if (measureIndex == 0 && ! loop.load() && repeatPass == 0 && alternateEnding == 0)
            return songEnd();
        for (int i = 0; i < 6; ++i)
            if (! letRingNotes[(size_t) i].empty() && ! letRingNotes[(size_t) i].front().tieOrigin)
                releaseLetRing (i, KVCtrlMsg::NoteOff);
    }

    beatOn();
    if (positionPending)
        positionPending = false;
    else
        beatOff();

    lastBeat = nextBeat;
    lastMeasure = measureIndex;
    lastBeatIndex = beatIndex;
    advance();
    timeNextHit (*lastBeat);
    changed = true;
    return false;
}

bool KVTabPlayer::songEnd()
{
    turnOff();
    measureIndex = juce::jmax (0, firstMeasureWithBeats (0));
    beatIndex = 0;
    nextBeat = beatAt (measureIndex, 0);
    positionPending = true;
    setParameter (410, 0.0f);
    changed = true;
    return true;
}

int KVTabPlayer::firstMeasureWithBeats (int from) const
{
    for (int m = juce::jmax (0, from); m < (int) track->measures.size(); ++m)
        if (! track->measures[(size_t) m].beats.empty())
            return m;
    return -1;
}

void KVTabPlayer::advance()
{
    const int m = lastMeasure;
    const auto& measures = track->measures;
    const int count = (int) measures.size();

    // Beats that only a second voice starts lie inside the first voice's
    // beats (a Guitar Pro 5 reader appends them); the first voice skips them.
    const auto& beats = measures[(size_t) m].beats;
    const int end = lastBeat->start + lastBeat->getTicks();
    for (int k = lastBeatIndex + 1; k < (int) beats.size(); ++k)
        if (beats[(size_t) k].start >= end)
        {
            measureIndex = m;
            beatIndex = k;
            nextBeat = beatAt (measureIndex, beatIndex);
            return;
        }

    const auto& header = measures[(size_t) m].header;
    bool wrapped = false;
    if (repeatPass < header.repeatClose)
    {
        int back = m;
        while (back > 0 && ! measures[(size_t) back].header.repeatOpen)
            --back;
        measureIndex = back;
        ++repeatPass;
    }
    else if (m == count - 1)
    {
        measureIndex = 0;
        alternateEnding = repeatPass = 0;
        wrapped = true;
    }
    else
    {
        const int n = m + 1;
        measureIndex = n;
        const int mask = measures[(size_t) n].header.repeatAlternative;
        const int bit = juce::jlimit (0, 31, alternateEnding);
        if (mask != 0)
        {
            if (mask & (1 << bit))
                ++alternateEnding;
            else
            {
                for (int j = n + 1;; ++j)
                {
                    if (j >= count)
                    {
                        measureIndex = 0;
                        repeatPass = alternateEnding = 0;
                        wrapped = true;
                        break;
                    }
                    if (measures[(size_t) j].header.repeatAlternative & (1 << bit))
                    {
                        measureIndex = j;
                        ++alternateEnding;
                        break;
                    }
                    if (measures[(size_t) j - 1].header.repeatClose > 0)
                    {
                        measureIndex = j;
                        break;
                    }
                }
            }
        }
        if (! wrapped && measures[(size_t) measureIndex].header.repeatOpen)
            repeatPass = alternateEnding = 0;
    }

    beatIndex = 0;
    if (measures[(size_t) measureIndex].beats.empty())
    {
        // Skip measures without beats; past the last one the song wraps, and
        // a track with no beat at all ends at the next hit.
        int found = firstMeasureWithBeats (measureIndex);
        if (found < 0)
        {
            found = firstMeasureWithBeats (0);
            repeatPass = alternateEnding = 0;
            if (! wrapped)
                measureIndex = 0;
        }
        measureIndex = found < 0 ? 0 : found;
    }
    nextBeat = beatAt (measureIndex, 0);
}

void KVTabPlayer::timeNextHit (const KVTabBeat& played)
{
    // The clock counted this hit as one step; a beat is its own length.
    hitIndex += beatLength (played) - 1.0;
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

void KVTabPlayer::addModule (std::unique_ptr<KVTabModule> module, double moduleStep)
{
    module->start (juce::jmax (1.0e-6, moduleStep), increment, position, measureIndex, beatIndex);
    modules.push_back (std::move (module));
}

void KVTabPlayer::beatOn()
{
    const auto& b = *nextBeat;
    const KVTabBeat* p = lastBeat;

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
        if (b.hasHarmonic)
            sendMidiNote (0x90, 25, 80);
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
    }

    if (b.effect.strokeDirection != 0)
        strum (b, p);
    else
        pickNotes (b);

    for (auto& n : b.voices[0].notes)
        stringEffects[(size_t) stringIndexOf (n)] = n.effect;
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

void KVTabPlayer::strum (const KVTabBeat& b, const KVTabBeat* p)
{
    const auto& notes = b.voices[0].notes;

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

    int sum = 0;
    std::vector<const KVTabNote*> sounding;
    for (auto& n : notes)
    {
        sum += playedVelocity (n.velocity);
        if (! n.effect.deadNote && ! n.tied)
            sounding.push_back (&n);
    }
    const int average = sum / (int) notes.size();
    if (sounding.empty())
    {
        sendMidiNote (0x90, 77, average);
        return;
    }
    if (b.hasPalmMute)
        sendNote (KVCtrlMsg::ReleaseAllShort, -1, -1, -1);

    // Down strokes start from the lowest string, up strokes from the highest;
    // the strings follow each other over the stroke's note value.
    std::stable_sort (sounding.begin(), sounding.end(), [] (const KVTabNote* x, const KVTabNote* y) { return x->string > y->string; });
    if (b.effect.strokeDirection == 1)
        std::reverse (sounding.begin(), sounding.end());
    const int count = (int) sounding.size();
    const double spread = b.effect.strokeValue > 0 ? (4.0 / b.effect.strokeValue) / count : 0.0;
    for (int k = 0; k < count; ++k)
    {
        KVTabNote n = *sounding[(size_t) k];
        if (b.effect.popping)
            n.velocity = 127;
        if (k == 0 || spread <= 0.0)
            simpleNoteOn (n);
        else
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), spread * k);
    }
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

    for (auto& n : notes)
    {
        if (n.tied)
            continue;
        const int i = stringIndexOf (n);
        const auto& e = n.effect;
        if (e.slideType != 2 && e.slideType != 3)
        {
            if (e.trill && ! e.harmonic)
            {
                auto trill = std::make_unique<KVTabTrillModule> (n, *this);
                trill->trillAbove = n.value < e.trillFret;
                addModule (std::move (trill), e.trillDuration.getTicks() / 960.0);
            }
            if (e.tremoloPicking)
                addModule (std::make_unique<KVTabTremoloPickingModule> (n, *this), e.tremoloPickingDuration.getTicks() / 960.0);
            if (e.staccato)
                addModule (std::make_unique<KVTabNoteModule> (n, *this, false), 0.0625);
        }

        const auto& previous = stringEffects[(size_t) i];
        if (previous.hammer)
            sendMidiNote (0x90, 29, n.velocity);
        else if (previous.slide && (previous.slideType == 0 || previous.slideType == 1))
            sendMidiNote (0x90, 28, n.velocity);

        const int played = getCapo() + n.value;
        if (e.slide && e.slideType == 5 && n.value >= 1 && played <= 21)
        {
            sendNote (KVCtrlMsg::NoteOn, i, juce::jmin (22, played + 4), playedVelocity (n.velocity));
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), 0.1);
        }
        else if (e.grace && e.graceOnBeat)
        {
            if (e.graceDead)
                sendMidiNote (0x90, 93, playedVelocity (e.graceVelocity));
            else
                sendNote (KVCtrlMsg::NoteOn, i, getCapo() + e.graceFret, playedVelocity (e.graceVelocity));
            const double delay = e.graceDuration == 3 ? 0.25 : e.graceDuration == 2 ? 0.125 : 0.0625;
            addModule (std::make_unique<KVTabNoteModule> (n, *this, true), delay);
        }
        else
            simpleNoteOn (n);
    }
}

void KVTabPlayer::simpleNoteOn (const KVTabNote& n)
{
    const int played = getCapo() + n.value;
    if (n.value < 0 || played > 22 || n.effect.deadNote)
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
    if (n.effect.harmonic)
    {
        if (n.effect.harmonicType == 0 && getCapo() == 0)
        {
            if (n.value != 3 && n.value != 5 && n.value != 7 && n.value != 9 && n.value != 12)
                return;
        }
        else
            velocity = 127;
    }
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
        if (! n.tieOrigin)
        {
            for (size_t k = 0; k < modules.size();)
            {
                auto& m = *modules[k];
                const bool madeNow = m.beatMeasure == measureIndex && m.beatIndex == beatIndex;
                const bool concerns = m.note.string == n.string || m.note.effect.vibrato || m.note.effect.bend;
                if (madeNow || ! concerns)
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

        const bool retriggered = b != nullptr && b->effect.strokeDirection == 0
                                 && sameString (n, [&n] (const KVTabNote& o) {
                                        return o.value == n.value && o.effect.harmonicData == n.effect.harmonicData && ! o.effect.deadNote;
                                    });
        if (retriggered || n.tieOrigin || n.effect.deadNote)
            continue;
        const auto& ring = letRingNotes[(size_t) i];
        if (ring.empty() || ring.front().value != n.value)
            sendNote (KVCtrlMsg::NoteOff, i, getCapo() + n.value, -1);
    }
}

// ---------------------------------------------------------------- export

juce::MidiMessageSequence KVTabPlayer::renderMidi()
{
    // Render from a copy of the track, so that playback never waits for an export.
    KVTabSong copy;
    {
        const juce::ScopedLock lock (songLock);
        if (song == nullptr || track == nullptr)
            return {};
        copy.tempo = song->tempo;
        copy.tracks.push_back (*track);
    }
    auto settings = exportSettings;
    settings.velocityProportion = velocityProportion.load();
    settings.velocityHumanise = velocityHumanise.load();
    settings.swing = swing.load();
    return KVTabMidiExporter::render (copy, 0, settings);
}

juce::File KVTabPlayer::generateFile()
{
    juce::String title;
    juce::MidiMessageSequence sequence;
    {
        sequence = renderMidi();
        const juce::ScopedLock lock (songLock);
        if (song != nullptr)
            title = KVTabSong::shownText (song->title);
    }
    if (sequence.getNumEvents() == 0)
        return {};
    setParameter (18, 0.0f);

    const auto folder = juce::File (LocalAppInfo::getInstance().getKVPath()).getChildFile ("Temp Mid Tab");
    const auto file = folder.getChildFile (juce::File::createLegalFileName (title) + ".mid");
    KVTabMidiExporter::writeFile (sequence, file);
    return file;
}
