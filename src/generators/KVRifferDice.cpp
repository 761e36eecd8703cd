// The random riff generator of KVRiffer (message thread).
#include "generators/KVChordV1.h"
#include "generators/KVRiffer.h"
#include "generators/KVScale.h"
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"
#include "generators/KVVodivuzi.h"
#include "plugin/KVPluginController.h"

#include <algorithm>
#include <map>

// Builds a random first measure in the edited riff and repeats it through the riff's other
// measures. dice() picks a weight row by style and time signature, settles how many notes to
// place, and builds a chord from the dice key and template. Styles 2 and 3 then place strums with
// their string notes, while styles 0 and 1 place single chord notes, one per step. Both take steps
// from drawStep and collect the created notes, whose lengths are set before the measure is
// repeated. The two setters keep the dice key and the pitch-class mask in agreement, so the mask
// must be rotated whenever the key changes.
const int32_t KVRiffer::diceStepWeightsForGuitar_[4][11][32] = {
    { // Arp1
      { 0, 30, 90, 10, 80, 10, 90, 5 },
      { 0, 30, 90, 30, 80, 30, 70, 10, 80, 30, 50, 5 },
      { 0, 60, 80, 30, 90, 30, 60, 30, 60, 10, 50, 10, 60, 10, 50, 10 },
      { 0, 30, 90, 30, 80, 30, 70, 10, 80, 5, 30, 1 },
      { 0, 5, 80, 90, 1, 70, 60, 5, 70, 30, 1, 5 },
      { 0, 1, 90, 60, 1, 60, 30, 1, 60 },
      { 0, 10, 80, 60, 90, 10, 60, 30, 50, 5, 60, 30, 90, 5, 60, 1, 80, 5, 60, 1 },
      { 0, 30, 80, 60, 90, 10, 60, 30, 50, 5, 60, 30, 90, 5, 60, 5, 30, 5, 50, 10, 80, 50, 80, 10 },
      { 0, 30, 80, 60, 100, 80, 60, 30, 50, 10, 50, 30, 90, 5, 60, 10, 30, 5, 50, 10, 80, 50, 80, 10, 80, 10, 60, 1 },
      { 0, 5, 80, 10, 90, 10, 80, 1, 50, 1, 5, 10, 50, 5, 80, 5, 30, 5, 50, 5, 70, 5, 60, 5, 30, 5, 70, 5, 30, 5, 50, 1 },
      { 0, 5, 90, 90, 5, 80, 90, 5, 90, 90, 10, 90, 90, 5, 90, 80, 5, 70, 90, 1, 90, 90, 1, 50 } },
    { // Arp2
      { 0, 50, 100, 1, 10, 1, 100, 30 },
      { 0, 100, 100, 10, 30, 100, 100, 1, 1, 1, 100, 1 },
      { 0, 60, 70, 50, 5, 1, 50, 50, 1, 1, 50, 10, 80, 1, 50, 5 },
      { 0, 100, 100, 100, 0, 0, 60, 1, 1, 1, 100, 1 },
      { 0, 0, 100, 100, 0, 100, 100, 0, 100, 100, 0, 100 },
      { 0, 0, 100, 100, 0, 100, 100, 0, 100 },
      { 0, 1, 100, 100, 1, 10, 30, 1, 1, 10, 30, 1, 30, 1, 20, 10, 1, 0, 30, 0 },
      { 0, 0, 1, 10, 50, 1, 30, 10, 1, 1, 50, 1, 60, 10, 5, 1, 1, 1, 100, 1, 100, 1, 100, 1 },
      { 0, 0, 100, 10, 60, 0, 100, 5, 100, 0, 100, 1, 100, 1, 100, 1, 1, 1, 80, 1, 60, 1, 100, 1, 1, 0, 1, 0 },
      { 0, 50, 50, 80, 1, 5, 60, 30, 60, 50, 30, 1, 70, 60, 50, 0, 50, 30, 60, 10, 1, 1, 60, 50, 70, 50, 1, 5, 1, 1, 50, 1 },
      { 0, 0, 100, 100, 0, 100, 30, 0, 60, 30, 0, 10, 80, 0, 50, 60, 0, 80, 60, 0, 50, 80, 0, 50 } },
    { // Strum1
      { 0, 5, 50, 10, 30, 80, 50, 5 },
      { 0, 5, 60, 10, 20, 30, 50, 10, 30, 5, 50, 10 },
      { 0, 5, 60, 10, 30, 60, 30, 10, 70, 5, 30, 30, 90, 5, 60, 10 },
      { 0, 1, 30, 5, 30, 1, 20, 5, 10, 1, 30, 5 },
      { 0, 1, 90, 90, 1, 80, 80, 1, 90, 80, 1, 50 },
      { 0, 1, 90, 70, 1, 90, 90, 1, 60 },
      { 0, 1, 30, 5, 50, 1, 20, 10, 60, 5, 20, 5, 30, 10, 70, 5, 10, 1, 30, 10 },
      { 0, 1, 80, 10, 30, 10, 20, 10, 50, 1, 30, 10, 70, 1, 60, 10, 10, 5, 30, 1, 50, 10, 30, 1 },
      { 0, 1, 50, 5, 40, 1, 20, 10, 30, 1, 30, 10, 60, 5, 50, 5, 30, 5, 30, 20, 50, 1, 30, 5, 10, 1, 1, 1 },
      { 0, 5, 70, 10, 30, 60, 30, 5, 80, 5, 30, 10, 90, 5, 60, 10, 100, 5, 80, 10, 30, 60, 30, 5, 80, 50, 50, 5, 100, 10, 80, 30 },
      { 0, 1, 90, 90, 1, 90, 50, 1, 90, 80, 30, 80, 90, 1, 90, 80, 1, 80, 30, 1, 90, 90, 10, 90 } },
    { // Strum2
      { 0, 1, 10, 20, 5, 30, 10, 20 },
      { 0, 1, 80, 5, 30, 1, 70, 30, 50, 1, 50, 1 },
      { 0, 1, 50, 1, 90, 5, 60, 30, 1, 10, 30, 1, 1, 5, 30, 5 },
      { 0, 1, 1, 60, 1, 1, 50, 70, 1, 1, 70, 1 },
      { 0, 0, 60, 100, 0, 90, 80, 1, 70, 60, 0, 80 },
      { 0, 10, 90, 5, 10, 90, 30, 5, 60 },
      { 0, 1, 1, 40, 60, 50, 1, 5, 1, 1, 60, 1, 1, 5, 50, 1, 30, 1, 50, 1 },
      { 0, 1, 5, 30, 1, 1, 60, 1, 30, 5, 70, 30, 10, 1, 30, 5, 30, 1, 50, 1, 1, 1, 50, 1 },
      { 0, 1, 1, 50, 5, 1, 50, 60, 80, 1, 10, 30, 1, 5, 60, 10, 90, 1, 50, 5, 5, 10, 60, 30, 1, 1, 50, 1 },
      { 0, 1, 5, 70, 1, 10, 60, 20, 90, 1, 30, 1, 1, 10, 50, 20, 90, 1, 5, 70, 1, 5, 50, 10, 90, 1, 30, 1, 1, 5, 20, 1 },
      { 0, 0, 60, 90, 0, 60, 80, 1, 70, 90, 10, 50, 90, 1, 60, 100, 10, 90, 80, 1, 70, 60, 30, 90 } },
};

namespace
{
// A range of 0 returns 0 instead of dividing by zero, and still advances the generator by one
// number.
uint32_t draw (uint64_t n) { return n > 0 ? (uint32_t) (KVUtility::xorshift() % n) : (KVUtility::xorshift(), 0u); }

/** A weighted step not used yet. The draws are bounded: after many misses
    (only possible with heavily skewed weights) the first free weighted step
    is taken, so the generator always terminates. */
int drawStep (const int32_t* weights, int S, int64_t sum, const std::vector<bool>& used)
{
    // A used step costs one attempt and leads to a fresh draw, so the free steps keep their
    // relative weights.
    for (int attempt = 0; attempt < 4096; ++attempt)
    {
        // Walks the running sum until it passes r: with weights 0, 30, 90 an r of 29 gives step 1
        // and an r of 30 gives step 2. A step of weight 0 never pushes the sum past r, so it
        // cannot be drawn.
        const int64_t r = draw ((uint64_t) sum);
        int64_t running = 0;
        for (int s = 0; s < S; ++s)
        {
            running += weights[s];
            if (running > r)
            {
                if (! used[(size_t) s])
                    return s;
                break;
            }
        }
    }
    for (int s = 0; s < S; ++s)
        if (weights[s] > 0 && ! used[(size_t) s])
            return s;
    // Reached when the weighted steps are used up or none has a weight; callers stop placing notes
    // on it.
    return -1;
}
} // namespace

void KVRiffer::setDiceScaleKey (int key)
{
    // Wraps keys of either sign into 0 to 11, so -1 becomes 11.
    key = ((key % 12) + 12) % 12;
    if (key == diceKey)
        return;
    uint8_t moved[12] = {};
    // Rotates the mask by the key difference: going from key 0 to key 7 moves entry 0 to 7 and
    // entry 5 to 0. The 24 keeps the index positive when the new key is lower than the old one.
    for (int i = 0; i < 12; ++i)
        moved[(i + key - diceKey + 24) % 12] = diceMask[i];
    std::copy (moved, moved + 12, diceMask);
    diceKey = key;
}

void KVRiffer::setDiceTemplate (int templateId)
{
    if (templateId < 0 || templateId >= KVScale::numPresets)
        return;
    // The preset mask is copied as it stands for key 0, so diceKey is set to 0 to match it and
    // setDiceScaleKey then rotates it back to the remembered key. Without the reset that call
    // would see an unchanged key and return with the mask unrotated.
    const int key = diceKey;
    diceKey = 0;
    const auto& preset = KVScale::scalePresets_[templateId];
    diceTemplateId = preset.id;
    diceTemplateName = preset.name;
    std::copy (preset.mask, preset.mask + 12, diceMask);
    setDiceScaleKey (key);
}

void KVRiffer::dice()
{
    if (editedRiff == nullptr)
        return;
    editedRiff->clear();
    const int key = juce::jlimit (0, 11, diceKey);
    editedRiff->key = key;

    const int ts = juce::jlimit (0, numTimeSignatures - 1, timeSignature);
    const int style = juce::jlimit (0, 3, diceStyle);
    // A weight row holds 32 entries, so this limit keeps each later read of W inside the row.
    // Entries a row leaves out are zero.
    const int S = juce::jlimit (1, 32, stepsPerMeasure);
    const int32_t* W = diceStepWeightsForGuitar_[style][ts];
    int Q = 0;
    int64_t sumW = 0;
    for (int s = 0; s < S; ++s)
    {
        Q += W[s] != 0 ? 1 : 0;
        sumW += juce::jmax (0, W[s]);
    }

    // Note count.
    int n0;
    // The setting 17 means a random count. The weights add up to the 168 used in the draw; r = 30
    // passes the running sums 1, 2, 6, 10, 26 and stops at 90, giving 6 notes, the likeliest
    // count.
    if (diceNoteCount == 17)
    {
        static const int countWeights[16] = { 1, 1, 4, 4, 16, 64, 32, 16, 8, 8, 4, 4, 2, 2, 1, 1 };
        const int r = (int) draw (168);
        int running = 0;
        n0 = 16;
        for (int i = 0; i < 16; ++i)
        {
            running += countWeights[i];
            if (running > r)
            {
                n0 = i + 1;
                break;
            }
        }
    }
    else
    {
        // The setting counts sixteenths of the measure: 6 gives 6 notes in 16 steps, but 4 in 12
        // steps, as 4.5 is cut down.
        n0 = (int) ((float) S * ((float) diceNoteCount * 0.0625f));
    }
    // Step 0 has weight 0 in every row and is placed without a draw, so at most Q - 1 of the Q
    // weighted steps are drawn and a free one is left for each draw. A row without weights gives 0
    // notes.
    const int N = juce::jmin (juce::jmax (1, n0), Q);

    // The chord.
    const int r = (int) draw (100);
    // Root, type and position must be set before updatePresetIndexAndFrets, since the frets are
    // read from the chord afterwards. Position 0 comes up in 60 of 100 draws, positions 1 and 2 in
    // 20 each.
    KVChordV1 chord;
    chord.rootName = NOTE_NAMES[key];
    chord.typeName = CHORD_TYPE_NAMES[juce::jlimit (0, numChordTypes - 1, diceTemplateId)];
    chord.position = r < 60 ? 0 : (r < 80 ? 1 : 2);
    chord.updatePresetIndexAndFrets();

    const int var = juce::jmax (0, diceVelocityVariation);
    std::vector<std::pair<int, KVRiffNote*>> created;   // lane, note
    std::vector<bool> used ((size_t) S, false);

    if (style >= 2 && Q > 0)
    {
        // One base velocity serves all the strums, so they differ only by their place in the beat.
        // An insert velocity of 70 with a variation of 30 gives 40 to 100; for V = 81 the weaker
        // levels are 56 and 64.
        const int V = insertVelocity - var + (int) draw ((uint64_t) (2 * var + 1));
        const int V7 = 0.7 * V > 0.0 ? (int) (0.7 * V) : 1;
        const int V8 = 0.8 * V > 0.0 ? (int) (0.8 * V) : 1;
        const bool tri = isTripletSignature (ts);

        KVVodivuzi temp (nullptr);
        // Lends the address of the local chord, which outlives temp because temp belongs to the
        // inner block.
        temp.chord = &chord;
        for (int i = 0; i < N; ++i)
        {
            // The first strum is pinned to step 0, which the weights could never pick.
            const int s = i == 0 ? 0 : drawStep (W, S, sumW, used);
            if (s < 0)
                break;
            int velocity, type;
            // Position inside the beat: three steps in a triplet signature, otherwise four. Phase
            // 0 gets the full velocity.
            const int phase = tri ? s % 3 : s % 4;
            auto drawnDirection = [] { return (int) (KVUtility::xorshift() & 1u); };
            if (tri)
            {
                velocity = phase == 0 ? V : V7;
                type = phase == 1 ? KVVodivuzi::downDescending : drawnDirection();
            }
            else
            {
                velocity = phase == 0 ? V : (phase == 2 ? V8 : V7);
                // Odd steps get the type that is stored below as an upstroke; even steps draw
                // theirs at random.
                type = (s % 2 == 1) ? KVVodivuzi::downDescending : drawnDirection();
            }
            velocity = juce::jlimit (1, 127, velocity);

            std::vector<KVCtrlExt> notes;
            int first = 0, end = 0;
            KVCtrlExt noise;
            temp.setStrumNotes ((KVVodivuzi::Strum_Type) type, notes, velocity, first, end, noise, true);

            if (auto* strum = addNote (s, strumLane, chord.frets[0], velocity, false))
            {
                strum->downStroke = type != KVVodivuzi::downDescending;
                strum->chordRoot = key;
                strum->chordType = diceTemplateId;
                created.push_back ({ strumLane, strum });
            }
            // The range is half open, from first up to but not including end. Strings the
            // instrument does not have are skipped.
            for (int k = first; k < end; ++k)
            {
                const int string = notes[(size_t) k].string;
                if (string < stringCount)
                    if (auto* note = addNote (s, string, notes[(size_t) k].fret, velocity, true))
                        created.push_back ({ string, note });
            }
            used[(size_t) s] = true;
        }

        // Two strums a beat, at least two steps apart: the later one goes up.
        const int beat = tri ? 3 : 4;
        for (int b0 = 0; b0 < S; b0 += beat)
        {
            std::vector<KVRiffNote*> inBeat;
            for (auto& n : editedRiff->lanes[KVRiff::strumList])
                if (n.begin >= b0 && n.begin < b0 + beat)
                    inBeat.push_back (&n);
            // Strums at 4 and 6 turn the one at 6 into an upstroke. With one strum, or three and
            // more, the directions chosen above stay.
            if (inBeat.size() == 2)
            {
                auto* a = inBeat[0];
                auto* b = inBeat[1];
                if (std::abs (a->begin - b->begin) >= 2)
                    (a->begin > b->begin ? a : b)->downStroke = false;
            }
        }
    }
    else if (style < 2 && Q > 0)
    {
        // Strings with a negative fret are left out, so the lowest and highest entries are the
        // outer strings that really sound.
        std::vector<int> sounding;
        for (int s = 0; s < maxStrings && s < stringCount; ++s)
            if (chord.frets[s] >= 0)
                sounding.push_back (s);
        if (! sounding.empty())
        {
            const int low = sounding.front(), high = sounding.back();
            std::map<int, int> placed;   // step -> string
            int rejectionsInARow = 0;
            // Ends when N notes are placed, when no step is left, or after 1000 refusals in a row.
            // A chord with one sounding string therefore ends up with just the note on step 0.
            while ((int) placed.size() < N && rejectionsInARow < 1000)
            {
                int step, string;
                if (placed.empty())
                {
                    KVUtility::xorshift();   // drawn and not used
                    step = 0;
                    string = low;
                }
                else
                {
                    string = sounding[draw (sounding.size())];
                    step = drawStep (W, S, sumW, used);
                    if (step < 0)
                        break;
                }
                // Each note draws its own velocity here, unlike the strums. Inner strings get 70
                // percent, so 81 becomes 56, and the outer strings stand out.
                int v = insertVelocity - var + (int) draw ((uint64_t) (2 * var + 1));
                if (string != low && string != high)
                    v = (int) (0.7 * v);
                v = juce::jlimit (1, 127, v);

                bool accept = placed.empty();
                if (! accept)
                {
                    // Neighbouring notes in time must lie on different strings. With step 0 on
                    // string 0 and step 4 on string 2, a note at step 2 is refused on strings 0
                    // and 2 and accepted on string 1. The step itself is never in the map yet,
                    // since drawStep skips used ones.
                    auto next = placed.upper_bound (step);
                    auto before = std::prev (next);   // step 0 is always placed first
                    accept = before->second != string && (next == placed.end() || next->second != string);
                }
                if (! accept)
                {
                    ++rejectionsInARow;   // a chord of fewer than three strings could refuse for ever
                    continue;
                }
                rejectionsInARow = 0;
                placed[step] = string;
                used[(size_t) step] = true;
                if (auto* note = addNote (step, string, chord.frets[string], v, true))
                    created.push_back ({ string, note });
            }
        }
    }

    // Every note rings until the next note of its lane or the end of the measure.
    for (auto& [lane, note] : created)
    {
        // The end step is inclusive: with 16 steps and notes of one lane at 4 and 10, the first
        // ends at 9 and the second at 15. The comparison covers all pairs because the notes were
        // created in random step order.
        int gap = S - note->begin;
        for (auto& [otherLane, other] : created)
            if (otherLane == lane && other->begin > note->begin)
                gap = juce::jmin (gap, other->begin - note->begin);
        note->end = note->begin + gap - 1;
    }

    // Measure 0 repeated in every measure.
    std::vector<int> lanes;
    // Includes the FX lane, which gets no notes here, so the later measures are cleared there as
    // well.
    for (int s = 0; s < stringCount && s < maxStrings; ++s)
        lanes.push_back (s);
    lanes.push_back (fxLane);
    lanes.push_back (strumLane);
    const int measures = juce::jlimit (1, 1024, editedRiff->measures);
    for (int m = 1; m < measures; ++m)
    {
        const int offset = m * S;
        for (int lane : lanes)
            cutInterMeasureNote (m, lane, true);
        // The whole target measure is emptied before copying starts, because the copy below skips
        // any step that is still covered.
        for (int s = offset; s < offset + S; ++s)
            for (int lane : lanes)
                removeNote (s, lane, lane != strumLane);
        // A note covering several steps is met at each of them. Testing the target step first
        // means that a step already filled by an earlier copy is not copied to again.
        for (int s = 0; s < S; ++s)
            for (int lane : lanes)
                if (findCovering (lane, s + offset) == nullptr && findCovering (lane, s) != nullptr)
                    copyNoteOnString (s, lane, offset);
        for (int lane : lanes)
            cutInterMeasureNote (m, lane, false);
    }

    // Called once, after the last measure is finished, and before the player and the editor are
    // told.
    riffModified();

    // RiffOn is posted only while the clock is on, so dicing with the player stopped does not
    // start it. The GUI flag is raised in either case.
    if (on && controller != nullptr)
    {
        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::RiffOn;
        controller->postCtrlMsg (msg);
    }
    if (controller != nullptr)
        controller->raiseGuiFlag (7);
}
