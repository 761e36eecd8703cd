/*
 * Turns one tablature measure into notes on a step grid, either for a riff with lanes or for a
 * strum pattern with fixed note rows. Both conversions empty their target, walk the beats with a
 * running tick position, stop at the target's length and return the number of notes written. Tied
 * beats and beats shorter than one step write nothing but still move the position on, so later
 * beats keep their place. Only the first voice of a beat is read.
 */
#include "ui/pages/editor/KVTabMeasureConverter.h"

#include "generators/KTGRiffer.h"
#include "generators/KVChordV1.h"
#include "generators/KVRiffer.h"
#include "shared/KVSharedTables.h"

// Indexed by row in measureToPattern: 0, 2, 5 and 7 are strums, 3 is a beat without notes, 4 is a
// fully dead beat, and 8 to 13 are strings 1 to 6.
const int KVTabMeasureConverter::strumSEQNotes_[14] = { 83, 81, 79, 78, 77, 76, 74, 72, 71, 69, 67, 65, 64, 62 };
// Indexed by 6 - string, so string 6 takes the first entry.
const int KVTabMeasureConverter::slapFxNotes_[6] = { 102, 101, 103, 89, 92, 90 };

namespace
{
// Guards each use of the string number as an index or lane; 6 - string then stays within 0..5.
bool validString (const KVTabNote& n) { return n.string >= 1 && n.string <= 6; }

const std::vector<KVTabNote>& notesOf (const KVTabBeat& b)
{
    // Static, so the returned reference stays valid for a beat without voices.
    static const std::vector<KVTabNote> none;
    return b.voices.empty() ? none : b.voices[0].notes;
}
} // namespace

int KVTabMeasureConverter::beatTicks (const KVTabBeat& beat)
{
    return beat.getTicks();
}

int KVTabMeasureConverter::mapVelocity (int velocity)
{
    // Only exact matches are replaced: 79 becomes 80, while 95 or 100 passes through unchanged.
    static const int from[] = { 31, 47, 63, 79, 111, 127 };
    static const int to[] = { 30, 50, 60, 80, 110, 125 };
    for (int i = 0; i < 6; ++i)
        if (velocity == from[i])
            return to[i];
    return velocity;
}

int KVTabMeasureConverter::articulationIndex (const KVTabBeat& beat)
{
    juce::String acronym = "Sus";
    // The order sets the priority: a slide of type 4 hides a harmonic, and a harmonic hides a palm
    // mute. An acronym missing from the table gives index 0.
    if (beat.hasSlide && beat.slideType == 4)
        acronym = "SI";
    else if (beat.hasHarmonic)
        acronym = "NH";
    else if (beat.hasPalmMute)
        acronym = "PM";
    for (int i = 0; i < 4; ++i)
        if (KTGRiffer::articulationAcronyms_[i] == acronym)
            return i;
    return 0;
}

const KVTabBeat* KVTabMeasureConverter::nextBeat (const KVTabTrack& track, int measureIndex, int beatIndex)
{
    const auto& beats = track.measures[(size_t) measureIndex].beats;
    if (beatIndex + 1 < (int) beats.size())
        return &beats[(size_t) beatIndex + 1];
    // Looks no further than the following measure; if that one is empty the result is null, as at
    // the end of the track.
    if (measureIndex + 1 < (int) track.measures.size() && ! track.measures[(size_t) measureIndex + 1].beats.empty())
        return &track.measures[(size_t) measureIndex + 1].beats.front();
    return nullptr;
}

int KVTabMeasureConverter::tieExtension (const KVTabBeat* next)
{
    // Counted in sixteenths whatever the riff's grid is.
    if (next == nullptr || next->hasTie == 0)
        return 0;
    // The triplet feel stretches or shrinks the tied beat: 480 ticks last 3 sixteenths with role
    // 1, 1 with role 2 and 2 otherwise. The cast drops any fraction.
    const double f = next->tripletFeelRole == 1 ? 1.5 : next->tripletFeelRole == 2 ? 0.5 : 1.0;
    return (int) ((double) beatTicks (*next) * f / 960.0 * 4.0);
}

KVRiffNote KVTabMeasureConverter::stringNote (const KVTabBeat& beat, const KVTabNote& note, int begin, int end,
                                              int articulation)
{
    KVRiffNote r;
    r.kind = KVRiffNote::stringNote;
    r.velocity = mapVelocity (note.velocity);
    r.offVelocity = 64;
    r.begin = begin;
    r.end = end;
    r.articulation = articulation;
    r.fret = note.value;
    // String 1 goes to lane 5 and string 6 to lane 0.
    r.lane = 6 - note.string;
    r.expressionPosition = 50;
    r.vibratoPercentage = 0;
    r.durationPercentage = 100;

    const auto& e = note.effect;
    // The first match wins, so a slide of type 0 or 1 outranks a hammer, and a hammer outranks a
    // slide of type 2 or 3.
    if (e.slide && (e.slideType == 0 || e.slideType == 1))
        r.legato = 1;
    else if (e.hammer)
        r.legato = 2;
    else if (e.slide && (e.slideType == 2 || e.slideType == 3))
        r.legato = 3;
    else
        r.legato = 0;

    if (beat.effect.tremoloBar)
        r.setBendType (beat.effect.tremoloBarType == 7 ? 2 : beat.effect.tremoloBarType == 6 ? 1 : 3);
    // Set after the tremolo bar, so a note's own bend has the last word over the beat's bar.
    if (e.bend)
        r.setBendType (e.bendType == 2 ? 2 : e.bendType == 1 ? 1 : 3);

    r.vibratoType = (beat.hasVibrato || beat.effect.beatVibrato || e.vibrato) ? 2 : 0;   // "Vib Rate 1/16"
    return r;
}

// Picks an effect note, then finds its slot in the riffer, because the riff stores the slot and
// not the note. Slapping outranks a ghost note; otherwise the dead note's place in the beat cycles
// through 93 to 96.
KVRiffNote KVTabMeasureConverter::fxNote (const KVTabBeat& beat, const KVTabNote& note, int position, KVRiffer& riffer,
                                          int begin, int end)
{
    int fx;
    if (beat.effect.slapping)
        fx = validString (note) ? slapFxNotes_[6 - note.string] : -1;
    else if (beat.hasGhostNote)
        fx = 91;
    else
        fx = 93 + position % 4;

    // Slot 0 also serves when none of the slots 0 to 8 holds the wanted note.
    int index = 0;
    for (int i = 0; i <= 8; ++i)
        if (riffer.getFxNote (i) == fx)
        {
            index = i;
            break;
        }

    KVRiffNote r;
    r.kind = KVRiffNote::fxNote;
    r.velocity = mapVelocity (beat.deadNoteVelocity);
    r.begin = begin;
    r.end = end;
    r.articulation = index;
    r.lane = KVRiffer::fxLane;
    r.legato = 0;
    r.expressionPosition = 50;
    r.vibratoPercentage = 0;
    r.durationPercentage = 100;
    return r;
}

KVRiffNote KVTabMeasureConverter::strumNote (const KVTabBeat& beat, int begin, int end, const KVChordV1* chord)
{
    KVRiffNote r;
    r.kind = KVRiffNote::strumNote;
    // front() needs at least one note; measureToRiff skips beats without notes before it calls
    // this.
    r.velocity = notesOf (beat).front().velocity;   // as written: the strum scales it itself
    r.begin = begin;
    r.end = end;
    r.articulation = 0;
    r.lane = KVRiffer::strumLane;
    r.legato = 0;
    r.expressionPosition = 50;
    r.vibratoType = 0;
    r.vibratoPercentage = 0;
    r.durationPercentage = 100;
    r.strumTime = 12;
    r.downStroke = beat.effect.strokeDirection == 2;
    // Without a chord the three chord fields keep the values KVRiffNote starts with.
    if (chord != nullptr)
    {
        r.chordRoot = NOTE_NAMES.indexOf (chord->rootName);
        r.chordType = CHORD_TYPE_NAMES.indexOf (chord->typeName);
        r.chordPosition = chord->position;
    }
    return r;
}

int KVTabMeasureConverter::measureToRiff (const KVTabTrack& track, int measureIndex, KVRiffer& riffer, KVRiff& riff,
                                          const KVChordV1* chord)
{
    riff.clear();
    if (measureIndex < 0 || measureIndex >= (int) track.measures.size())
        return 0;

    const int t = riffer.ticksPerStep * 2;   // the riffer counts 480 a quarter
    // Multiplied in 64 bits so that a long riff can't overflow before the clamp below.
    const int64_t length = (int64_t) riffer.totalSteps * t;
    // Also keeps the divisions by t below from dividing by zero; the riff has already been cleared
    // by then.
    if (t <= 0 || length <= 0)
        return 0;
    const int L = (int) juce::jmin<int64_t> (length, std::numeric_limits<int>::max());

    int written = 0;
    auto add = [&riff, &written] (const KVRiffNote& n)
    {
        // A note whose lane the riff doesn't have is dropped and not counted.
        if (auto* lane = riff.laneList (n.lane))
        {
            lane->push_back (n);
            ++written;
        }
    };

    const auto& beats = track.measures[(size_t) measureIndex].beats;
    int s = 0;
    for (int i = 0; i < (int) beats.size(); ++i)
    {
        const auto& beat = beats[(size_t) i];
        const int d = beatTicks (beat);
        const int e = s + d;
        // Cuts a beat that runs over the end of the riff. Steps are inclusive: with t = 240, a
        // beat from 480 to 960 fills steps 2 to 3, hence the - 1 on each end.
        const int c = juce::jmin (e, L);
        const auto& notes = notesOf (beat);

        if (beat.hasTie == 0 && d >= t && ! notes.empty())
        {
            const int articulation = articulationIndex (beat);
            const int extension = tieExtension (nextBeat (track, measureIndex, i));
            bool madeFx = false;
            for (int k = 0; k < (int) notes.size(); ++k)
            {
                const auto& note = notes[(size_t) k];
                if (note.effect.deadNote)
                {
                    // A beat gets at most one effect note, made from its first dead note, however
                    // many of its strings are dead.
                    if (! madeFx)
                        add (fxNote (beat, note, k, riffer, s / t, c / t - 1));
                    madeFx = true;
                }
                else if (validString (note))
                    add (stringNote (beat, note, s / t, c / t + extension - 1, articulation));
            }
            // The strum comes in addition to the string notes, and a single dead note in the beat
            // suppresses it.
            if (beat.effect.strokeDirection != 0 && ! madeFx)
                add (strumNote (beat, s / t, c / t - 1, chord));
        }

        // Leaving here keeps s below L for each beat that is handled, so no note begins past the
        // riff.
        if (e >= L)
            break;
        s = e;
    }
    return written;
}

int KVTabMeasureConverter::measureToPattern (const KVTabMeasure& measure, KVSEQPattern& pattern)
{
    pattern.notes.clear();
    int written = 0;
    auto add = [&pattern, &written] (int row, int velocity, int begin, int end)
    {
        pattern.notes.push_back ({ strumSEQNotes_[row], velocity, begin, end });
        ++written;
    };

    int s = 0;
    for (size_t i = 0; i < measure.beats.size(); ++i)
    {
        const auto& beat = measure.beats[i];
        const int d = beatTicks (beat);
        const int u = s + d;
        const int v = juce::jmin (u, patternMaxTicks);
        const auto& notes = notesOf (beat);
        const int begin = s / patternStepTicks;
        const int end = v / patternStepTicks - 1;

        if (beat.hasTie == 0 && d >= patternStepTicks)
        {
            // Starts false for a beat without notes, which would otherwise count as fully dead.
            bool allDead = ! notes.empty();
            int sum = 0;
            for (const auto& n : notes)
            {
                allDead = allDead && n.effect.deadNote;
                sum += mapVelocity (n.velocity);
            }
            // The mean covers dead notes too: mapped velocities 80 and 110 give 95. The check for
            // no notes prevents a division by zero.
            const int mean = notes.empty() ? 0 : sum / (int) notes.size();
            const int direction = beat.effect.strokeDirection;

            if (notes.empty())
            {
                // A beat without notes writes row 3 at a fixed velocity, except when it opens the
                // measure.
                if (i > 0)
                    add (3, 30, begin, end);
            }
            else if (allDead)
                add (4, mean, begin, end);
            else if (direction != 0)
                add (beat.hasPalmMute ? (direction == 2 ? 2 : 0) : (direction == 2 ? 7 : 5), mean, begin, end);
            else
                for (const auto& n : notes)
                    if (! n.effect.deadNote && validString (n))
                        add (7 + n.string, mapVelocity (n.velocity), begin, end);
        }

        if (u >= patternMaxTicks)
            break;
        s = v;
    }
    // Cleared even when nothing was written, since the old notes are gone either way.
    pattern.saved = false;
    return written;
}
