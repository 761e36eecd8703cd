// MIDI file to riff import of KVRiffer (message thread).
#include "generators/KVChordV1.h"
#include "generators/KVRiffer.h"
#include "generators/KVVocabulary.h"
#include "generators/KVVodivuzi.h"
#include "plugin/KVPluginController.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <numeric>

namespace
{
/** Lengthens a new note toward the last step e, stopping before the next note of its lane. */
void lengthen (std::list<KVRiffNote>& list, KVRiffNote& note, int e)
{
    while (note.end < e)
    {
        // Another note blocks if it begins no later than the next step and ends after this one: a
        // note at 4 heading for 10, with another at 8..9, stops at 7. Notes that already ended do
        // not count.
        const bool blocked = std::any_of (list.begin(), list.end(), [&note] (const KVRiffNote& o) {
            return &o != &note && o.begin <= note.end + 1 && o.end > note.end;
        });
        if (blocked)
            return;
        ++note.end;
    }
}
} // namespace

// Adds a string or effect note while keeping the lane free of overlaps: the first note on a step
// wins, and a note still ringing from earlier is cut to end just before. An fxIndex of -1 marks a
// string note.
void KVRiffer::placeImportedNote (int lane, int fret, int velocity, int b, int e, int fxIndex)
{
    if (auto* n = findCovering (lane, b))
    {
        if (n->begin == b)
            return;   // one note per step and lane
        n->end = b - 1;
    }
    auto* note = addNote (b, lane, fret, velocity, true);
    if (note == nullptr)
        return;
    // addNote returned a note, so the lane is known to be valid and can index the lists directly.
    auto& list = lane == fxLane ? editedRiff->lanes[KVRiff::fxList] : editedRiff->lanes[(size_t) lane];
    lengthen (list, *note, e);
    // Set after addNote, which gives effect notes the default articulation.
    if (fxIndex >= 0)
        note->articulation = fxIndex;
}

bool KVRiffer::convertMidiToRiff (const juce::String& path, int startMeasure, bool toStrumLane, int lowestFret,
                                  bool fromPattern)
{
    if (editedRiff == nullptr)
        return false;

    // Read everything first: a file that cannot be read leaves the riff as it was.
    juce::MidiFile midi;
    {
        juce::File file (path);
        if (! file.existsAsFile())
            return false;
        juce::FileInputStream in (file);
        if (in.failedToOpen() || ! midi.readFrom (in, true))
            return false;
    }
    if (midi.getNumTracks() < 1)
        return false;

    // Only the track with the most events is imported; on a tie the earlier one is kept.
    int chosen = 0;
    for (int i = 1; i < midi.getNumTracks(); ++i)
        if (midi.getTrack (i)->getNumEvents() > midi.getTrack (chosen)->getNumEvents())
            chosen = i;
    juce::MidiMessageSequence track (*midi.getTrack (chosen));
    // Links each note-on to its note-off; the note lengths below come from noteOffObject.
    track.updateMatchedPairs();

    // From here on the import no longer fails. Clearing any earlier would lose the riff on a bad
    // file.
    editedRiff->clear();

    const int u = juce::jmax (1, ticksPerStep);
    const int S = juce::jmax (1, stepsPerMeasure);
    const int strings = juce::jlimit (1, maxStrings, stringCount);
    const bool patternMode = toStrumLane && fromPattern;
    // Time counts from the track's first event of whatever kind, so silence before it is dropped.
    const double t0 = track.getNumEvents() > 0 ? track.getEventTime (0) : 0.0;
    startMeasure = juce::jlimit (0, 63, startMeasure);
    const int maxImportSteps = 64 * S;
    // A file's delta times add up in double and can pass the range of int; a
    // time past the last importable step (even in pattern mode, which halves
    // steps) acts like any other such time, so it is held there.
    const double lastTick = 2.0 * (maxImportSteps + 1) * u;
    auto ticksAfterStart = [t0, lastTick] (double time) { return (int) juce::jlimit (0.0, lastTick, time - t0); };

    // The lowest note of the first channel played within the guitar's range.
    int L = 86;
    {
        // Both of the first two strings are checked, as the second may be tuned lower.
        const int lowBound = juce::jmin (openNote (0), openNote (1));
        const int highBound = openNote (strings - 1) + 22;
        int channel = -1;
        for (auto* e : track)
        {
            const auto& m = e->message;
            if (! m.isNoteOn() || m.getNoteNumber() < lowBound || m.getNoteNumber() > highBound)
                continue;
            // The first note in range fixes the channel, and the search ends at the first such
            // note on another one. With none in range, L stays at 86.
            if (channel < 0)
                channel = m.getChannel();
            else if (m.getChannel() != channel)
                break;
            L = juce::jmin (L, m.getNoteNumber());
        }
    }
    // Lowers the wanted fret until the lowest note fits on string 0: lowest note 43 on an open 40
    // turns a wanted fret 5 into 3.
    int F = juce::jmin (lowestFret, L - openNote (0));
    if (F > 18)
        F = 0;

    // Strings by open note, ascending (equal notes in string order).
    std::vector<int> byOpen ((size_t) strings);
    std::iota (byOpen.begin(), byOpen.end(), 0);
    std::stable_sort (byOpen.begin(), byOpen.end(), [this] (int a, int b) { return openNote (a) < openNote (b); });

    // Stands in when no shared strummer is set. It is declared at this level because the chord
    // reference below may point into it.
    KVVodivuzi fallback (nullptr);
    KVVodivuzi& strummer = vodivuzi != nullptr ? *vodivuzi : fallback;
    auto& chord = strummer.currentChord();

    for (int index = 0; index < track.getNumEvents(); ++index)
    {
        const auto* e = track.getEventPointer (index);
        const auto& m = e->message;
        const int t = ticksAfterStart (m.getTimeStamp());

        // Note-offs count as well, so a long last note can extend the riff. Growth stops at 64
        // measures.
        if ((m.isNoteOn (true) || m.isNoteOff()) && editedRiff->measures < 64
            && t >= editedRiff->measures * S * u * (toStrumLane ? 2 : 1))
        {
            ++editedRiff->measures;
            if (controller != nullptr)
                controller->raiseGuiFlag (7);
        }
        // A note-on with velocity 0 counts as a note-off, so it is skipped here although the test
        // above accepts it.
        if (! m.isNoteOn())
            continue;

        const int v = m.getVelocity();
        const int n = m.getNoteNumber();
        // Rounds to the nearest step: with 120 ticks per step, 170 gives step 1 and 190 gives step
        // 2.
        int b = t / u + S * startMeasure + (t % u > u / 2 ? 1 : 0);
        // A note without a matching note-off gets time 0, which the lower limit on last turns into
        // a length of one step.
        const int tOff = e->noteOffObject != nullptr ? ticksAfterStart (e->noteOffObject->message.getTimeStamp()) : ticksAfterStart (0.0);
        // The last step is inclusive, so a note-off at 480 with 120 ticks per step gives 4 - 1 =
        // 3, and a note from 0 covers 0..3.
        int last = tOff / u + S * startMeasure - (tOff % u <= u / 2 ? 1 : 0);
        last = juce::jmax (last, b);
        if (patternMode)
        {
            // Pattern mode folds two file steps into one riff step.
            b /= 2;
            last /= 2;
        }
        // A riff holds at most 64 measures: notes beyond can never play, and a
        // hostile file could otherwise fill the lanes without bound.
        if (b < 0 || b >= maxImportSteps)
            continue;
        last = juce::jmin (last, maxImportSteps - 1);

        if (! toStrumLane)
        {
            int fx = -1;
            // Effect notes are matched first, so a pitch that belongs to an effect never lands on
            // a string.
            for (int k = 0; k <= 8 && fx < 0; ++k)
                if (getFxNote (k) == n)
                    fx = k;
            if (fx >= 0)
            {
                placeImportedNote (fxLane, 0, v, b, last, fx);
                continue;
            }
            if (n < L || n > openNote (strings - 1) + 22)
                continue;
            int string = 0;
            // byOpen ascends, so the last match is the highest string that can play the note at
            // fret F or above. With open notes 40, 45, 50 and F = 3, note 52 goes on the 45 string
            // at fret 7.
            for (int s : byOpen)
                if (openNote (s) + F <= n)
                    string = s;
            placeImportedNote (string, juce::jlimit (0, 22, n - openNote (string)), v, b, last, -1);
            continue;
        }

        // Strum lane: pattern rows become strums or single strings of the current chord.
        static const int singleNotes[6] = { 62, 64, 65, 67, 69, 71 };
        const int* single = std::find (singleNotes, singleNotes + 6, n);
        if (single != singleNotes + 6)
        {
            // The position in the table is the string: 65 plays string 2 at the current chord's
            // fret, or nothing if that fret is -1.
            const int s = (int) (single - singleNotes);
            if (s < strings && chord.frets[s] != -1)
                placeImportedNote (s, chord.frets[s], v, b, last, -1);
            continue;
        }
        int key = n;
        bool palmMute = false;
        if (n == 79 || n == 81 || n == 83)
        {
            // These three keys are the palm-muted forms of 72, 74 and 76 and share their strum
            // patterns.
            key = n == 79 ? 72 : (n == 81 ? 74 : 76);
            palmMute = true;
        }
        if (key != 72 && key != 74 && key != 76 && key != 77 && key != 78)
            continue;

        auto& strums = editedRiff->lanes[KVRiff::strumList];
        if (auto* covered = findCovering (strumLane, b))
        {
            if (covered->begin == b)
                continue;
            covered->end = b - 1;
        }
        KVRiffNote strum;
        strum.kind = KVRiffNote::strumNote;
        strum.velocity = v;
        strum.begin = strum.end = b;
        strum.expressionPosition = 50;
        strum.durationPercentage = 100;
        strum.strumTime = 12;
        strum.lane = strumLane;
        if (palmMute)
            for (int a = 0; a < 4; ++a)
                if (getArticulationAcronym (a).contains ("PM"))
                {
                    strum.articulation = a;
                    break;
                }
        strum.downStroke = key != 76;
        strum.chordRoot = indexOfName (NOTE_NAMES, chord.rootName);
        strum.chordType = indexOfName (CHORD_TYPE_NAMES, chord.typeName);
        strum.chordPosition = chord.position;
        // Events arrive in time order, so appending keeps the strum lane sorted by begin.
        strums.push_back (strum);
        auto& added = strums.back();
        // The strum gets its final length before the string notes are made, because they copy its
        // end.
        lengthen (strums, added, last);

        // Keys 77 and 78 leave a strum mark without string notes.
        if (key == 77 || key == 78)
            continue;
        std::vector<KVCtrlExt> notes;
        int first = 0, end = 0;
        KVCtrlExt noise;
        const auto type = key == 72 ? KVVodivuzi::upAscending : (key == 74 ? KVVodivuzi::upAscendingAlt : KVVodivuzi::downDescending);
        strummer.setStrumNotes (type, notes, v, first, end, noise, true);
        // Only the part from first up to end is used, also limited by the vector's size. Strings
        // the riff does not have are skipped.
        for (int g = first; g < end && g < (int) notes.size(); ++g)
        {
            const int string = notes[(size_t) g].string;
            if (string >= strings)
                continue;
            if (auto* covered = findCovering (string, b))
            {
                if (covered->begin == b)
                    continue;
                covered->end = b - 1;
            }
            if (auto* note = addNote (b, string, notes[(size_t) g].fret, v, true))
                note->end = added.end;
        }
    }

    // The riff keeps at least one measure even if nothing was placed, and that still counts as
    // success.
    editedRiff->measures = juce::jmax (1, editedRiff->measures);
    return true;
}
