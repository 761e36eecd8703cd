/*
 * Plays a strum as a row of note-ons, one string per clock hit. For each strum init has to run
 * before startStrum: it collects the fretted strings in stroke order, narrows them to the window
 * from firstIndex up to endIndex, and draws the gaps between them. Each onHit then sends one
 * string and moves hitIndex on by the next gap, a fraction of the strum time that startStrum gives
 * the clock as its step.
 */
#include "generators/KVVodivuzi.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVUtility.h"

#include <algorithm>

KVVodivuzi::KVVodivuzi (KVInstrument* inst) : instrument (inst)
{
    // There is at most one entry per string, so the later push_backs never need to allocate.
    notes.reserve (6);
    gaps.reserve (6);
}

KVChordV1& KVVodivuzi::currentChord()
{
    // Loaded once, so the null test and the use see the same pointer.
    auto* c = chord.load();
    return c != nullptr ? *c : ownChord;
}

KVChordV1& KVVodivuzi::setUserChord (const int32_t (&frets)[6])
{
    static const juce::String rootC ("C"), userType ("User");
    auto& target = currentChord();
    target.rootName = rootC;   // shares the text: no allocation on the audio thread
    target.typeName = userType;
    target.position = 0;
    target.presetIndex = 0;
    for (int s = 0; s < 6; ++s)
        target.frets[s] = frets[s];
    return target;
}

void KVVodivuzi::setStrumNotes (Strum_Type type, std::vector<KVCtrlExt>& strumNotes, int velocity, int& first,
                                int& end, KVCtrlExt& noise, bool velocityLayers) const
{
    auto* c = chord.load();
    const int32_t* frets = c != nullptr ? c->frets : ownChord.frets;

    auto collect = [&] (int s) {
        // A fret of -1 leaves the string out of the strum, so list positions are not string
        // numbers.
        if (frets[s] == -1)
            return;
        KVCtrlExt note;
        note.string = s;
        note.fret = frets[s];
        strumNotes.push_back (note);
    };
    if (type == upAscending || type == upAscendingAlt)
        for (int s = 0; s < 6; ++s)
            collect (s);
    else if (type == downDescending)
        for (int s = 5; s >= 0; --s)
            collect (s);

    const int n = (int) strumNotes.size();
    first = 0;
    end = n;
    // Other strum types collect nothing; they leave with an empty window and the noise group
    // untouched.
    if (type != upAscending && type != upAscendingAlt && type != downDescending)
        return;

    const int v = velocity;
    int group = type == upAscending ? 74 : (type == upAscendingAlt ? 75 : 78);
    if (velocityLayers)
    {
        if (type == upAscending)
        {
            // Soft strokes stop early: up to 63 only the first three strings sound, from 64 to 95
            // the first four, provided there are more than that.
            if (v <= 63 && n >= 4)
                end = 3;
            else if (v >= 64 && v <= 95 && n >= 5)
                end = 4;
        }
        else if (type == upAscendingAlt)
        {
            // Here softer strokes also lose strings at the start. With six strings, velocity 50
            // plays positions 2 to 4, velocity 80 positions 1 to 4, and velocity 100 positions 2
            // to 5.
            if (v <= 63 && n >= 5) { first = n - 4; end = n - 1; }
            else if (v <= 63 && n >= 3) { end = n - 1; }
            else if (v >= 64 && v <= 95 && n == 6) { first = 1; end = 5; }
            else if (v >= 64 && v <= 95 && n >= 3) { end = n - 1; }
            else if (v >= 96 && n >= 5) { first = n - 4; }
        }
        else
        {
            // The softest layer skips the first string: six strings leave positions 1 to 3, three
            // leave 1 and 2. The middle layers keep the first three or four and switch the noise
            // group as well.
            if (v <= 31 && n >= 3)
            {
                first = 1;
                if (n >= 5)
                    end = 4;
            }
            else if (v >= 32 && v <= 63 && n >= 4) { end = 3; group = 77; }
            else if (v >= 64 && v <= 95 && n >= 5) { end = 4; group = 77; }
        }
    }
    noise.groupId = group;
}

void KVVodivuzi::init (Strum_Type type, bool palmMute, int velocity, bool strokeNoise, bool velocityLayers)
{
    notes.clear();
    gaps.clear();
    baseVelocity = velocity;
    muted = palmMute;
    // This drops the per-string overrides of the last strum, so those for the new one must be set
    // after init.
    stringVelocity.fill (-1);
    stringGroup.fill (-1);

    KVCtrlMsg noise;
    noise.type = KVCtrlMsg::NoteOn;
    noise.ext.note = 0;
    noise.ext.velocity = velocity;
    noise.resolved = true;

    setStrumNotes (type, notes, velocity, firstIndex, endIndex, noise.ext, velocityLayers);
    currentIndex = firstIndex;

    // The release goes out ahead of the noise and the strings, so it cannot cut the new strum.
    if (notes.empty() || muted)
        KVEngineRoad::sendCtrlType (instrument, KVCtrlMsg::ReleaseAllShort);
    if (strokeNoise)
        KVEngineRoad::sendCtrlMsg (instrument, noise);

    const int n = endIndex - firstIndex;
    if (n < 2)
        return;
    // n strings need n - 1 gaps, which together always make (n - 1) / n of the strum time. Four
    // strings share 0.75: without a spread each gap is 0.25, and if the first two are drawn as 0.3
    // and 0.2 the last takes the remaining 0.25.
    const double unit = 1.0 / n;
    double remaining = (n - 1) * unit;
    for (int k = n - 1; k >= 1; --k)
    {
        if (k == 1)
        {
            gaps.push_back (remaining);
            break;
        }
        const int32_t d = KVUtility::drawSpread (timeHumanize);
        // A spread above 100 % would give a negative gap (a string before the
        // one it follows); such a gap is taken as zero.
        const double g = std::max (0.0, d / 100.0 * unit + unit);
        if (remaining > g)
        {
            gaps.push_back (g);
            remaining -= g;
        }
        else
        {
            // The later strings fall together.
            gaps.push_back (remaining);
            remaining = 0.0;
        }
    }
}

void KVVodivuzi::startStrum (double strumTimeMs, double newMultiplier, double* quartersPerFrame, double startQuarter)
{
    KVEngineRoad::startClock (instrument, this, strumTimeMs, newMultiplier, quartersPerFrame, startQuarter, true,
                              false, true);
}

bool KVVodivuzi::onHit()
{
    if (notes.empty() || currentIndex < 0 || currentIndex >= (int) notes.size())
        return true;

    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext = notes[(size_t) currentIndex];
    const int s = msg.ext.string;
    const bool ownString = s >= 0 && s < 6;
    // Palm muting takes precedence over a string's own group and gives each string its own: 67 for
    // string 0 down to 62 for string 5.
    if (muted)
        msg.ext.groupId = 67 - msg.ext.string;
    else if (ownString && stringGroup[(size_t) s] >= 0)
        msg.ext.groupId = stringGroup[(size_t) s];
    msg.ext.strummed = true;

    // The spread may leave the valid range, so the result is held within 1..127. A string's own
    // velocity replaces it afterwards, but the draw has been made by then, so the random sequence
    // is the same either way.
    int v = baseVelocity + KVUtility::drawSpread (velocityHumanize);
    v = v >= 128 ? 127 : (v <= 0 ? 1 : v);
    if (ownString && stringVelocity[(size_t) s] > 0)
        v = stringVelocity[(size_t) s];
    msg.ext.velocity = v;
    KVEngineRoad::sendCtrlMsg (instrument, msg);

    const int old = currentIndex++;
    if (currentIndex >= endIndex)
        return true;
    // Gaps count from the start of the window: with firstIndex 2, the wait after position 2 is
    // gaps[0].
    const int g = old - firstIndex;
    hitIndex += g >= 0 && g < (int) gaps.size() ? gaps[(size_t) g] : 0.0;
    return false;
}
