/*
 * Turns the bytes of a Guitar Pro 3 file into a KVTabSong: texts, channels, measure headers,
 * tracks, then the beats of each measure. The input is read strictly forward, so each step must
 * consume its bytes even where the value is dropped, and reordering reads breaks everything after
 * them. Measures come last because they are built from copies of the headers and from the strings
 * of the tracks. The effects of the notes are summed into flags on their beat, some of which widen
 * its layout, and each finished measure is beamed. Values out of range throw KVTabInput::failure,
 * leaving the song partly filled.
 */
#include "tab/KVGP3Reader.h"

#include <algorithm>

#include <cmath>

KVGP3Reader::KVGP3Reader (juce::String versionText, bool fourStringMode)
    : version (std::move (versionText)), bassMode (fourStringMode)
{
}

// Tempo and triplet feel must be set before the body is read, since every measure header starts
// with copies of them. The channel table is needed until the tracks have taken their entries from
// it.
void KVGP3Reader::readSong (KVTabInput& in, KVTabSong& song)
{
    readInfo (in, song);
    song.tripletFeel = in.readI8() > 0 ? 1 : 0;
    song.tempo = in.readI32();
    song.hideTempo = false;
    song.key = in.readI32();
    song.octave = 0;

    std::vector<KVTabMidiChannel> channels;
    readMidiChannels (in, channels);

    readSongBody (in, song, channels);
}

// Both counts stand in front of the two lists they belong to, so they are read together before
// either list.
void KVGP3Reader::readSongBody (KVTabInput& in, KVTabSong& song, std::vector<KVTabMidiChannel>& channels)
{
    const int measureCount = in.readI32();
    const int trackCount = in.readI32();
    readMeasureHeaders (in, song, measureCount);
    readTracks (in, song, trackCount, channels);
    readMeasures (in, song);
}

void KVGP3Reader::readInfo (KVTabInput& in, KVTabSong& song)
{
    song.title = in.readTextBlock();
    song.subtitle = in.readTextBlock();
    song.artist = in.readTextBlock();
    song.album = in.readTextBlock();
    song.words = in.readTextBlock();
    // Without a text of its own, the music credit repeats the words credit. Reading a block that
    // is not there would shift every later field.
    song.music = hasMusicText() ? in.readTextBlock() : song.words;
    song.copyright = in.readTextBlock();
    song.tabAuthor = in.readTextBlock();
    song.instructions = in.readTextBlock();

    // The notices are read past and dropped. The room check asks for four bytes each before the
    // loop runs on a count taken from the file.
    const int notices = in.readI32();
    in.requireRoom (notices, 4);
    for (int i = 0; i < notices; ++i)
        in.readTextBlock();
}

// Reads 64 records of 12 bytes: an int32, six single bytes and two skipped ones. The channel
// number is not stored but follows from the position, counted from 0, and readTrackHeader relies
// on that when it compares it with 9.
void KVGP3Reader::readMidiChannels (KVTabInput& in, std::vector<KVTabMidiChannel>& channels)
{
    channels.clear();
    for (int i = 0; i < 64; ++i)
    {
        KVTabMidiChannel c;
        c.channel = c.effectChannel = i;
        c.instrument = in.readI32();
        c.volume = in.readI8();
        c.balance = in.readI8();
        c.chorus = in.readI8();
        c.reverb = in.readI8();
        c.phaser = in.readI8();
        c.tremolo = in.readI8();
        in.skip (2);
        channels.push_back (c);
    }
}

// The time signature lives outside the loop because a header stores just the parts that change:
// after 3/4, a header with neither flag 0x01 nor 0x02 is 3/4 again. Headers are added one by one,
// since readMeasureHeader looks back at those already in the song.
void KVGP3Reader::readMeasureHeaders (KVTabInput& in, KVTabSong& song, int count)
{
    if (count <= 0)
        return;
    in.requireRoom (count, 1);

    KVTabTimeSignature timeSignature;
    song.measureHeaders.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
        song.measureHeaders.push_back (readMeasureHeader (in, i, timeSignature, song));
}

// The flag byte tells which fields follow, in this fixed order. The start stays 0 here;
// readMeasures fills it in once the lengths of the measures before it are summed.
KVTabMeasureHeader KVGP3Reader::readMeasureHeader (KVTabInput& in, int index, KVTabTimeSignature& timeSignature, KVTabSong& song)
{
    KVTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;
    header.tripletFeel = song.tripletFeel;

    const int flags = in.readU8();
    if (flags & 0x01)
        timeSignature.numerator = in.readI8();
    if (flags & 0x02)
        timeSignature.denominator.value = in.readI8();
    header.repeatOpen = (flags & 0x04) != 0;
    header.timeSignature = timeSignature;
    if (flags & 0x08)
        header.repeatClose = in.readI8();
    if (flags & 0x10)
        header.repeatAlternative = parseRepeatAlternative (song, header.number, in.readU8());
    if (flags & 0x20)
        readMarker (in, header);
    if (flags & 0x40)
    {
        const int k = in.readI8();
        // Negative keys are moved up behind the others: 0 to 7 stay as they are, -1 becomes 8 and
        // -7 becomes 14.
        header.keySignature = k >= 0 ? k : 7 - k;
        header.keySignatureType = in.readI8();
    }
    else if (header.number >= 2 && ! song.measureHeaders.empty())
    {
        // This header is not in the song yet, so the last one there is the measure before, whose
        // key carries on.
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keySignatureType = song.measureHeaders.back().keySignatureType;
    }
    header.doubleBar = (flags & 0x80) != 0;
    return header;
}

void KVGP3Reader::readMarker (KVTabInput& in, KVTabMeasureHeader& header)
{
    header.marker = in.readTextBlock();
    header.markerColor = readColor (in);
}

// The file gives one number, the highest ending the measure belongs to; the result is a mask with
// bit i for ending i + 1. Endings already taken since the last repeat opening are left out: a
// first ending with count 1 gives mask 1, and count 2 in a later measure then gives 2, not 3. With
// nothing taken before, count 3 gives 7. Counts above 8 are cut to eight bits.
int KVGP3Reader::parseRepeatAlternative (KVTabSong& song, int measureNumber, int count)
{
    if (count <= 0)
        return 0;

    int used = 0;
    for (auto& h : song.measureHeaders)
    {
        if (h.number == measureNumber)
            break;
        if (h.repeatOpen)
            used = 0;
        used |= h.repeatAlternative;
    }

    int mask = 0;
    for (int i = 0; i < juce::jmin (count, 8); ++i)
        if ((used & (1 << i)) == 0)
            mask |= 1 << i;
    return mask;
}

// Packs the colour as opaque ARGB, so 255, 128, 0 becomes 0xFFFF8000. A fourth byte follows in the
// file and has to be passed over.
int KVGP3Reader::readColor (KVTabInput& in)
{
    const uint32_t r = in.readU8();
    const uint32_t g = in.readU8();
    const uint32_t b = in.readU8();
    in.skip (1);
    return (int) (0xFF000000u | (r << 16) | (g << 8) | b);
}

void KVGP3Reader::readTracks (KVTabInput& in, KVTabSong& song, int count, std::vector<KVTabMidiChannel>& channels)
{
    if (count <= 0)
        return;
    in.requireRoom (count, 90);

    for (int t = 1; t <= count; ++t)
    {
        KVTabTrack track;
        track.number = t;
        readTrackHeader (in, track, channels);
        song.tracks.push_back (std::move (track));
    }
}

void KVGP3Reader::readTrackHeader (KVTabInput& in, KVTabTrack& track, std::vector<KVTabMidiChannel>& channels)
{
    const int flags = in.readU8();
    track.percussion = (flags & 0x01) != 0;
    track.twelveString = (flags & 0x02) != 0;
    track.banjo = (flags & 0x04) != 0;
    track.name = in.readFixedText (41);

    const int stringCount = in.readI32();
    // Seven tunings are stored whatever the string count, so all seven are read and the surplus is
    // dropped: with four strings, the first four tunings become strings 1 to 4.
    for (int i = 0; i < 7; ++i)
    {
        const int tuning = in.readI32();
        if (i < stringCount)
            track.strings.push_back ({ i + 1, tuning });
    }
    track.port = in.readI32();
    readChannel (in, track.channel, channels);
    // Channel 9, counted from 0, is the General MIDI drum channel, so a track on it is percussion
    // even when its flag is not set. The channel must have been read by now.
    if (track.channel.channel == 9)
        track.percussion = true;
    track.fretCount = in.readI32();
    track.capo = in.readI32();
    track.color = readColor (in);
}

// Channel numbers count from 1 in the file. One outside the table leaves the track's channel as it
// was, and both numbers are consumed either way.
void KVGP3Reader::readChannel (KVTabInput& in, KVTabMidiChannel& channel, std::vector<KVTabMidiChannel>& channels)
{
    const int c = in.readI32();
    const int e = in.readI32();
    if (c >= 1 && c <= (int) channels.size())
    {
        // A copy, so raising a negative instrument to 0 does not change the table, from which
        // another track may take the same entry.
        channel = channels[(size_t) c - 1];
        if (channel.instrument < 0)
            channel.instrument = 0;
        if (channel.channel == 9)
            channel.effectChannel = e - 1;
    }
}

// The file interleaves the tracks: measure 1 of every track, then measure 2 of every track. The
// vector x therefore keeps a separate running layout position for each track.
void KVGP3Reader::readMeasures (KVTabInput& in, KVTabSong& song)
{
    const auto trackCount = song.tracks.size();
    // Every measure of every track holds at least its beat count.
    const auto measureCount = (int64_t) song.measureHeaders.size() * (int64_t) trackCount;
    // The product is formed in 64 bits, so two large counts cannot wrap round to a small number
    // and pass the limit.
    if (measureCount > KVTabInput::maxMeasures)
        throw KVTabInput::failure;
    in.requireRoom (measureCount, 4);

    std::vector<int> x (trackCount, 8);
    for (auto& track : song.tracks)
        track.measures.reserve (song.measureHeaders.size());

    // Song time begins at tick 960, not 0. With 3840 ticks in a 4/4 measure, the second measure
    // starts at 4800.
    int64_t start = 960;
    for (size_t i = 0; i < song.measureHeaders.size(); ++i)
    {
        auto& header = song.measureHeaders[i];
        header.start = (int32_t) start;

        for (size_t j = 0; j < trackCount; ++j)
        {
            auto& track = song.tracks[j];
            track.measures.emplace_back();
            auto& measure = track.measures.back();
            // Copied after the start is set, because the beats take their first tick from this
            // copy. A tempo change inside the measure later alters the copy alone, not the header
            // in the song.
            measure.header = header;
            measure.x = x[j];

            // Space before the first beat. In the first measure it is 43, or 48 with a repeat
            // sign. Later measures take 20, plus 8 for a repeat sign and 20 for a changed time
            // signature, so both together make 48. measure.x was stored before this and marks the
            // left edge.
            if (i == 0)
                x[j] += (header.repeatOpen ? 8 : 3) + 40;
            else
            {
                const auto& previous = song.measureHeaders[i - 1].timeSignature;
                x[j] += header.repeatOpen ? 8 : 0;
                if (previous.numerator != header.timeSignature.numerator
                    || previous.denominator.value != header.timeSignature.denominator.value)
                    x[j] += 20;
                x[j] += 20;
            }

            readMeasure (in, measure, track, x[j]);
            if (measure.header.repeatClose > 0)
                x[j] += 8;
        }

        start += header.getLength();
        // Measure starts are 32 bits wide and beat starts are added up from them in int, so the
        // running total may not pass half that range.
        if (start > std::numeric_limits<int32_t>::max() / 2)
            throw KVTabInput::failure;
    }

    for (size_t j = 0; j < trackCount; ++j)
    {
        auto& track = song.tracks[j];
        // A closing repeat in the last measure has already added 8 in the loop; the right margin
        // is then 8 instead of 11. A track without measures ends up 8 + 11 = 19 wide.
        const bool closes = ! track.measures.empty() && track.measures.back().header.repeatClose > 0;
        track.layoutWidth = x[j] + (closes ? 8 : 11);
    }
}

// Reads a single voice, index 0. Beaming waits until all beats are in, since it compares
// neighbours and sums their lengths.
void KVGP3Reader::readMeasure (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int& x)
{
    readVoiceBeats (in, measure, track, 0, x, true);
    beamMeasure (measure);
}

// Places beats end to end from the start of the measure, each moving the tick on by its length in
// this voice. A zero or negative count reads no beats. Without layout the beats keep their x and
// the caller's x does not move.
void KVGP3Reader::readVoiceBeats (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int voice, int& x, bool layout)
{
    const int count = in.readI32();
    if (count > maxBeatsPerVoice)
        throw KVTabInput::failure;

    int start = measure.header.start;
    for (int b = 0; b < count; ++b)
    {
        const int ticks = readBeat (in, start, measure, track, voice);
        if (layout)
        {
            // Looked up again by its start, which finds the beat readBeat has just filled. The
            // width needs the flags its notes have set by now: a 960-tick beat with a bend takes
            // 21 + 6 = 27.
            auto* beat = getBeat (measure, start);
            beat->x = x;
            x += beatWidth (beat->getTicks()) + (beat->hasBend ? 6 : 0) + (beat->hasGhostNote ? 3 : 0)
                 + (beat->hasTrill ? 10 : 0);
        }
        start += ticks;
    }
}

// Takes one off for each limit the length does not exceed. 960 ticks stay within the first four
// limits and give 21; more than 2880 gives 25, and 60 or less gives 13.
int KVGP3Reader::beatWidth (int ticks)
{
    static const int limits[] = { 2880, 1960, 1440, 960, 720, 480, 360, 240, 180, 120, 90, 60 };
    int width = 25;
    for (auto limit : limits)
    {
        if (ticks > limit)
            return width;
        --width;
    }
    return 13;
}

// Beats are identified by their start tick, so a second voice starting at the same tick shares the
// first voice's beat. A new one goes to the end of the list and uses up one of beatsLeft, which
// bounds the memory a file can ask for. The pointer holds until another beat is added to the
// measure, as the vector may then move.
KVTabBeat* KVGP3Reader::getBeat (KVTabMeasure& measure, int start)
{
    for (auto& beat : measure.beats)
        if (beat.start == start)
            return &beat;

    if (--beatsLeft < 0)
        throw KVTabInput::failure;
    measure.beats.emplace_back();
    measure.beats.back().start = start;
    return &measure.beats.back();
}

int KVGP3Reader::readBeat (KVTabInput& in, int start, KVTabMeasure& measure, KVTabTrack& track, int voice)
{
    const int flags = in.readU8();
    // Has to be asked before getBeat, which creates a missing beat and would make the answer true
    // for every beat of the second voice.
    const bool sharedWithFirstVoice = voice > 0 && std::any_of (measure.beats.begin(), measure.beats.end(),
                                                                [start] (const KVTabBeat& b) { return b.start == start; });
    auto* beat = getBeat (measure, start);
    if (flags & 0x40)
        in.skip (1);

    auto& v = beat->voices[(size_t) voice];
    readDuration (in, flags, v.duration);

    // Collects a harmonic stored once for the whole beat, so that readBeatNotes can copy it to
    // each note where beatHarmonicsApplyToNotes says so.
    KVTabNoteEffect beatNoteEffect;
    if (flags & 0x02)
        readChord (in, (int) track.strings.size(), *beat);
    if (flags & 0x04)
        beat->text = in.readTextBlock();
    if (flags & 0x08)
    {
        // A beat both voices start keeps the first voice's stroke: the second
        // voice's own stroke does not strum the first voice's notes (where
        // the first voice rests, the second voice's stroke is the beat's).
        const auto firstVoiceEffect = beat->effect;
        readBeatEffects (in, *beat, beatNoteEffect);
        if (sharedWithFirstVoice && ! beat->voices[0].notes.empty())
        {
            beat->effect.strokeDirection = firstVoiceEffect.strokeDirection;
            beat->effect.strokeValue = firstVoiceEffect.strokeValue;
        }
    }
    if (flags & 0x10)
        readMixTableChange (in, measure, beat->mixTableChange);

    readBeatNotes (in, *beat, track, voice, beatNoteEffect, beatHarmonicsApplyToNotes());
    // The length in this voice alone: a beat shared by two voices may last longer in one than in
    // the other, and each voice keeps its own time.
    return v.duration.getTicks();
}

// Bit 6 stands for the first string and bit 0 for the seventh, and the notes follow in that order:
// 0x48 has bits 6 and 3, a note on string 1 and then one on string 4. A bit beyond the track's
// strings is passed over without reading a note.
void KVGP3Reader::readBeatNotes (KVTabInput& in, KVTabBeat& beat, KVTabTrack& track, int voice,
                                 const KVTabNoteEffect& beatNoteEffect, bool takeHarmonic)
{
    const int stringBits = in.readU8();
    for (int n = 6; n >= 0; --n)
    {
        if ((stringBits & (1 << n)) == 0 || 6 - n >= (int) track.strings.size())
            continue;

        KVTabNote note;
        if (takeHarmonic && beatNoteEffect.harmonic)
        {
            note.effect.harmonic = true;
            note.effect.harmonicType = beatNoteEffect.harmonicType;
            note.effect.harmonicData = beatNoteEffect.harmonicData;
        }
        readNote (in, note, track.strings[(size_t) (6 - n)], track, note.effect);
        // Summed while the note still holds its data, before the move. The note joins the beat
        // after readNote, so the search for a tie's origin cannot find the note itself.
        sumBeatEffect (note, &beat);
        beat.voices[(size_t) voice].notes.push_back (std::move (note));
    }
}

void KVGP3Reader::readDuration (KVTabInput& in, int beatFlags, KVTabDuration& duration)
{
    const int b = in.readI8();
    if (b + 4 < 0 || b + 4 > 10)
        throw KVTabInput::failure;
    // The signed code counts powers of two around the quarter note: -2 gives 1, a whole note, 0
    // gives 4 and 2 gives 16.
    duration.value = (int) (std::pow (2.0, b + 4) * 0.25);
    duration.dotted = (beatFlags & 0x01) != 0;

    if (beatFlags & 0x20)
    {
        const int n = in.readI32();
        // The number itself is kept, while enters notes fill the time of times: with 3, a 960-tick
        // quarter lasts 640. A number not listed is treated as a triplet.
        duration.division = n;
        switch (n)
        {
            case 3: duration.enters = 3; duration.times = 2; break;
            case 5: duration.enters = 5; duration.times = 4; break;
            case 6: duration.enters = 6; duration.times = 4; break;
            case 7: duration.enters = 7; duration.times = 4; break;
            case 9: duration.enters = 9; duration.times = 8; break;
            case 10: duration.enters = 10; duration.times = 8; break;
            case 11: duration.enters = 11; duration.times = 8; break;
            case 12: duration.enters = 12; duration.times = 8; break;
            case 13: duration.enters = 13; duration.times = 8; break;
            default: duration.enters = 3; duration.times = 2; break;
        }
    }
}

// Bit 0 of the first byte chooses between two layouts. The skipped stretches of the longer one
// hold chord details that are not kept, but must be passed to reach the next field of the beat.
void KVGP3Reader::readChord (KVTabInput& in, int stringCount, KVTabBeat& beat)
{
    KVTabChord chord (stringCount);
    if ((in.readU8() & 0x01) == 0)
    {
        readShortChord (in, chord);
    }
    else
    {
        in.skip (25);
        chord.name = in.readFixedText (35);
        chord.firstFret = in.readI32();
        readChordFrets (in, chord, 6);
        in.skip (36);
    }

    keepChord (beat, chord);
}

void KVGP3Reader::readShortChord (KVTabInput& in, KVTabChord& chord)
{
    chord.name = in.readTextBlock();
    // A first fret of 0 means that no frets follow; reading six regardless would eat into the rest
    // of the beat.
    chord.firstFret = in.readI32();
    if (chord.firstFret != 0)
        readChordFrets (in, chord, 6);
}

// Reads all count values even when the chord has fewer strings: with four, the last two of six are
// consumed and dropped.
void KVGP3Reader::readChordFrets (KVTabInput& in, KVTabChord& chord, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int fret = in.readI32();
        if (i < (int) chord.frets.size())
            chord.frets[(size_t) i] = fret;
    }
}

// A diagram without a played fret is not kept, and the beat's chord stays as it was.
void KVGP3Reader::keepChord (KVTabBeat& beat, const KVTabChord& chord)
{
    if (chord.hasPlayedFret())
        beat.effect.chord = chord;
}

// Most effects belong to the beat itself, but harmonics go to the separate note effect, which the
// beat's notes may take over.
void KVGP3Reader::readBeatEffects (KVTabInput& in, KVTabBeat& beat, KVTabNoteEffect& effect)
{
    const int flags = in.readU8();
    beat.effect.fadeIn = (flags & 0x10) != 0;
    if (flags & 0x02)
        beat.effect.beatVibrato = true;

    if (flags & 0x20)
    {
        // Four bytes follow the kind in every case: readTremoloBar reads them as its depth, the
        // other kinds skip them.
        const int c = in.readU8();
        if (c == 0)
            readTremoloBar (in, beat.effect);
        else
        {
            beat.effect.tapping = c == 1;
            beat.effect.slapping = c == 2;
            beat.effect.popping = c == 3;
            in.skip (4);
        }
    }
    if (flags & 0x40)
    {
        // Both speeds are read before either is used. When both are positive the second one wins;
        // when neither is, the stroke stays unset.
        const int a = in.readI8();
        const int b = in.readI8();
        if (b > 0)
        {
            beat.effect.strokeDirection = 1;
            beat.effect.strokeValue = toStrokeValue (b);
        }
        else if (a > 0)
        {
            beat.effect.strokeDirection = 2;
            beat.effect.strokeValue = toStrokeValue (a);
        }
    }
    if (flags & 0x04)
    {
        effect.harmonic = true;
        effect.harmonicType = 0;
    }
    // Checked after 0x04, so with both bits set the harmonic ends up as type 1 with data 12.
    if (flags & 0x08)
    {
        effect.harmonic = true;
        effect.harmonicType = 1;
        effect.harmonicData = 12;
    }
}

void KVGP3Reader::readTremoloBar (KVTabInput& in, KVTabBeatEffect& effect)
{
    // Guitar Pro 3 files hold only the depth of a dip here (an int32, no
    // type byte); the bar goes down by it and back.
    const int v = in.readI32();
    effect.tremoloBarValue = v;
    // The dip spans 0 to 1200 with its lowest point halfway, on the scale readBendPoints uses: a
    // stored depth of 100 becomes -4 at position 600.
    effect.tremoloBarPoints = { { 0, 0, false }, { 600, -v / 25, false }, { 1200, 0, false } };
    effect.tremoloBar = true;
}

// Turns the speed code into a note value, where a larger result is a shorter stroke: 6 gives 4, a
// quarter, and 3 gives 32. Codes 1 and 2, like any unlisted one, give 64.
int KVGP3Reader::toStrokeValue (int speed)
{
    switch (speed)
    {
        case 3: return 32;
        case 4: return 16;
        case 5: return 8;
        case 6: return 4;
        default: return 64;
    }
}

// A negative value means no change. The order of items is the order in the file and serves both
// passes: first all values, then, after the tempo, the durations.
void KVGP3Reader::readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change)
{
    change.instrument.value = in.readI8();
    KVTabMixValue* items[] = { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo };
    for (auto* item : items)
        item->value = in.readI8();
    change.tempo = in.readI32();
    // Changed items alone have a duration byte, and the instrument has none. With just the volume
    // changed, the whole record is 1 + 6 + 4 + 1 = 12 bytes.
    for (auto* item : items)
        if (item->value >= 0)
            item->duration = in.readI8();
    if (change.tempo >= 0)
    {
        change.tempoDuration = in.readI8();
        // Goes into this measure's copy of the header, so the measures after it still begin with
        // the song's tempo.
        measure.header.tempo = change.tempo;
        change.hideTempo = false;
    }
}

// The flags decide which fields follow. readBeatNotes passes the note's own effect as effect, so
// both names reach the same object, and a harmonic put there beforehand must survive this call.
void KVGP3Reader::readNote (KVTabInput& in, KVTabNote& note, KVTabString& string, KVTabTrack& track, KVTabNoteEffect& effect)
{
    const int flags = in.readU8();
    note.string = string.number;
    note.effect.accentuated = (flags & 0x40) != 0;
    note.effect.heavyAccentuated = false;
    note.effect.ghostNote = (flags & 0x04) != 0;

    if (flags & 0x20)
    {
        // Needed before the fret: readFret looks at tied to decide whether the stored fret counts.
        const int type = in.readU8();
        note.tied = type == 2;
        note.effect.deadNote = type == 3;
    }
    if (flags & 0x01)
    {
        note.durationRaw = in.readI8();
        note.tupletRaw = in.readI8();
    }
    readVelocityFretAndFingering (in, note, track, flags);
    // Comes after the fret, so on a tied note with effects of its own, their slide, hammer and
    // let-ring bits replace what readFret carried over from the origin.
    if (flags & 0x08)
        readNoteEffects (in, effect);
}

void KVGP3Reader::readVelocityFretAndFingering (KVTabInput& in, KVTabNote& note, KVTabTrack& track, int flags)
{
    // Maps the dynamic steps to MIDI velocities: 1 gives 15, 6 gives 95 and 8 gives 127. Without
    // the flag the note keeps its default velocity.
    if (flags & 0x10)
        note.velocity = in.readI8() * 16 - 1;
    if (flags & 0x20)
        readFret (in, note, track);
    if (flags & 0x80)
    {
        note.effect.fingerLeft = in.readI8();
        note.effect.fingerRight = in.readI8();
        note.effect.fingering = true;
    }
}

void KVGP3Reader::readFret (KVTabInput& in, KVTabNote& note, KVTabTrack& track)
{
    // Consumed for tied notes as well, although a tie normally takes its fret from the origin.
    int fret = in.readI8();
    if (note.tied)
    {
        auto* origin = findTiedNote (note.string, track, note.tiedMeasure, note.tiedBeat, note.tiedNote);
        // A tie continues its origin's fret; but an origin found bars back
        // (with no note on the string between) is not the note the score ties
        // to: the note is struck at the fret stored on it, an open string
        // included, and the far note ties nothing.
        const int current = (int) track.measures.size() - 1;
        // The measure being read is already in the list, so current is its index. For index 5, an
        // origin in measure 4 or 5 continues the tie, while one in 3 or earlier counts as far
        // back. If the stored fret is then unusable, the tie stays and takes the origin's fret.
        const bool farBack = origin != nullptr && note.tiedMeasure < current - 1;
        if (farBack && fret >= 0 && fret < 100)
        {
            origin = nullptr;
            note.tied = false;
            note.tiedMeasure = note.tiedBeat = note.tiedNote = -1;
        }
        else if (origin == nullptr)
            fret = -1;
        else
            fret = origin->value;
        if (origin != nullptr)
        {
            // Reached when the tie holds. The origin is marked as sounding on, and its let ring,
            // hammer or slide passes to this note, the last in the chain so far; a hammer takes
            // precedence over a slide.
            origin->tieOrigin = true;
            if (origin->effect.letRing)
                note.effect.letRing = true;
            if (origin->effect.hammer)
                note.effect.hammer = true;
            else if (origin->effect.slide && (origin->effect.slideType == 0 || origin->effect.slideType == 1))
            {
                note.effect.slide = true;
                note.effect.slideType = origin->effect.slideType;
            }
        }
    }

    // Real files hold frets above 24 on ordinary guitar tracks, so only the
    // byte's own range is checked.
    if (fret < -1 || fret > 100)
        throw KVTabInput::failure;
    // The -1 of a tie without an origin ends up as fret 0, and so does a stored -1 or 100, which
    // the range check lets through.
    note.value = (fret >= 0 && fret < 100) ? fret : 0;
}

// Searches backwards from the newest measure and beat, so the nearest earlier note on the string
// is met first, in either voice. The three indices locate it, or are all -1 with a null result.
// They stay usable when the vectors grow; the pointer may not.
KVTabNote* KVGP3Reader::findTiedNote (int string, KVTabTrack& track, int& measure, int& beat, int& note)
{
    for (int m = (int) track.measures.size() - 1; m >= 0; --m)
    {
        auto& beats = track.measures[(size_t) m].beats;
        for (int b = (int) beats.size() - 1; b >= 0; --b)
            for (auto& voice : beats[(size_t) b].voices)
                for (int n = (int) voice.notes.size() - 1; n >= 0; --n)
                {
                    auto& candidate = voice.notes[(size_t) n];
                    if (candidate.string == string)
                    {
                        measure = m;
                        beat = b;
                        note = n;
                        return &candidate;
                    }
                }
    }
    measure = beat = note = -1;
    return nullptr;
}

// Marks the origin as tied onward and returns its fret, or -1 when there is none. Unlike readFret,
// it accepts an origin however many measures back.
int KVGP3Reader::getTiedNoteValue (int string, KVTabTrack& track, int& measure, int& beat, int& note)
{
    auto* found = findTiedNote (string, track, measure, beat, note);
    if (found == nullptr)
        return -1;
    found->tieOrigin = true;
    return found->value;
}

void KVGP3Reader::readNoteEffects (KVTabInput& in, KVTabNoteEffect& effect)
{
    const int flags = in.readU8();
    effect.slide = (flags & 0x04) != 0;
    if (effect.slide)
        effect.slideType = 0;
    effect.hammer = (flags & 0x02) != 0;
    effect.letRing = (flags & 0x08) != 0;
    if (flags & 0x01)
        readBend (in, effect);
    if (flags & 0x10)
        readGrace (in, effect);
}

void KVGP3Reader::readBendPoints (KVTabInput& in, std::vector<KVTabBendPoint>& points)
{
    // Each point takes nine bytes: two int32 values and a flag byte. Points are appended, so a
    // caller that wants a fresh curve clears the list first.
    const int count = in.readI32();
    in.requireRoom (count, 9);
    for (int i = 0; i < count; ++i)
    {
        KVTabBendPoint p;
        // Positions are stretched from 0..60 to 0..1200, multiplied in 64 bits so that a large
        // stored value does not overflow. Heights shrink by 25, so 100 becomes 4.
        p.position = (int) ((int64_t) in.readI32() * 20);
        p.value = in.readI32() / 25;
        p.vibrato = in.readI8() > 0;
        points.push_back (p);
    }
}

void KVGP3Reader::readBend (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.bend = true;
    effect.bendType = in.readI8();
    // Kept in the file's own unit, unlike the heights of the points, which are divided by 25.
    effect.bendValue = in.readI32();
    effect.bendPoints.clear();
    readBendPoints (in, effect.bendPoints);
}

// Four single bytes: fret, dynamic, transition and duration. A fret of 255 marks a dead grace note
// and stays in graceFret, so graceDead has to be looked at first. A transition of 4 or more
// becomes 0.
void KVGP3Reader::readGrace (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.grace = true;
    effect.graceFret = in.readU8();
    effect.graceVelocity = in.readU8() * 16 - 1;
    const int transition = in.readU8();
    effect.graceDuration = in.readU8();
    effect.graceDead = effect.graceFret == 255;
    // These versions carry no timing flag: their grace notes sound before the beat.
    effect.graceOnBeat = false;
    effect.graceTransition = transition < 4 ? transition : 0;
}

// Flags are set here and not cleared, so one note with an effect marks the whole beat. Where a
// detail goes with the flag, such as the slide type or the dead note's velocity, the last note
// read with that effect decides it.
void KVGP3Reader::sumBeatEffect (const KVTabNote& note, KVTabBeat* beat)
{
    const auto& e = note.effect;
    if (e.tremoloPicking)
    {
        beat->hasTremoloPicking = true;
        beat->tremoloPickingDuration = e.tremoloPickingDuration;
    }
    if (e.palmMute) beat->hasPalmMute = true;
    if (e.harmonic)
    {
        beat->hasHarmonic = true;
        beat->harmonicType = e.harmonicType;
    }
    if (e.staccato) beat->hasStaccato = true;
    if (note.tied) beat->hasTie = 1;
    if (e.vibrato) beat->hasVibrato = true;
    if (e.slide)
    {
        beat->hasSlide = true;
        beat->slideType = e.slideType;
    }
    if (e.hammer) beat->hasHammer = true;
    if (e.bend) beat->hasBend = true;
    if (e.ghostNote) beat->hasGhostNote = true;
    if (e.deadNote)
    {
        beat->hasDeadNote = true;
        beat->deadNoteVelocity = note.velocity;
    }
    if (e.trill) beat->hasTrill = true;
    if (e.accentuated || e.heavyAccentuated) beat->hasAccent = true;
}

// ---------------------------------------------------------------- beaming

namespace
{
// The first voice alone decides: a beat with notes just in the second voice counts as a rest for
// beaming.
bool hasNotes (const KVTabBeat& beat) { return ! beat.voices.empty() && ! beat.voices[0].notes.empty(); }
}

// Links neighbouring beats between from and to in pairs, each end being the start of the next:
// beats 0 to 3 give (0,1), (1,2), (2,3). Rests and beats of 960 ticks or more are passed over.
// Links made earlier are kept, so a call over a wider span adds just the missing ones.
void KVGP3Reader::beamBeats (KVTabMeasure& measure, int from, int to)
{
    auto& beats = measure.beats;
    to = juce::jmin (to, (int) beats.size() - 1);

    int i = juce::jmax (0, from);
    while (i < to)
    {
        auto& beat = beats[(size_t) i];
        if (! hasNotes (beat) || beat.beamedToRight || beat.getTicks() >= 960)
        {
            ++i;
            continue;
        }

        int k = i + 1;
        while (k <= to && (! hasNotes (beats[(size_t) k]) || beats[(size_t) k].beamedFromLeft || beats[(size_t) k].getTicks() >= 960))
            ++k;
        if (k > to)
            return;

        beat.beamedToRight = true;
        beats[(size_t) k].beamedFromLeft = true;
        measure.beams.push_back ({ i, k });
        const int index = (int) measure.beams.size() - 1;
        // A beat in two pairs keeps the index of the one made first.
        if (beat.beamIndex == -1)
            beat.beamIndex = index;
        if (beats[(size_t) k].beamIndex == -1)
            beats[(size_t) k].beamIndex = index;
        i = k;
    }
}

// Looks for runs of two or more beats that start on a multiple of step within the measure and last
// exactly step together. For 960, the lengths 480, 240, 240 match; 720 and 480 overshoot, and the
// search moves on by one beat.
void KVGP3Reader::beamByQuantize (KVTabMeasure& measure, int step)
{
    auto& beats = measure.beats;
    const int n = (int) beats.size();
    if (step <= 0)
        return;

    int i = 0;
    while (i < n - 1)
    {
        if ((beats[(size_t) i].start - measure.header.start) % step != 0)
        {
            ++i;
            continue;
        }

        int64_t sum = beats[(size_t) i].getTicks();
        int j = i;
        while (j + 1 < n)
        {
            ++j;
            sum += beats[(size_t) j].getTicks();
            if (sum >= step)
                break;
        }
        if (j == i || sum != step)
        {
            ++i;
            continue;
        }

        const int tripletFeel = measure.header.tripletFeel;
        const int ticksI = beats[(size_t) i].getTicks();
        const int ticksJ = beats[(size_t) j].getTicks();
        // Two equal halves of a step are marked as the first and second note of a swung pair:
        // eighths with feel 1, sixteenths with feel 2.
        if ((step == 960 && tripletFeel == 1 && ticksI == 480 && ticksJ == 480)
            || (step == 480 && tripletFeel == 2 && ticksI == 240 && ticksJ == 240))
        {
            beats[(size_t) i].tripletFeelRole = 1;
            beats[(size_t) j].tripletFeelRole = 2;
        }

        // With an eighth-note denominator, the 960 step does not beam, but the roles above are
        // still set. beamMeasure makes use of this for compound time.
        if (! (step == 960 && measure.header.timeSignature.denominator.getTicks() == 480))
            beamBeats (measure, i, j);
        i = j + 1;
    }
}

// Works in three passes: runs of tuplets by their plain lengths, then all beats in steps up to the
// length of the denominator, then groups of three eighths in 6/8 and 12/8. Four sixteenths in 4/4
// get (0,1) and (2,3) at step 480, and step 960 adds the missing (1,2).
void KVGP3Reader::beamMeasure (KVTabMeasure& measure)
{
    auto& beats = measure.beats;
    const int n = (int) beats.size();

    if (n >= 2)
    {
        int i = 0;
        while (i < n - 1)
        {
            // An enters of 1 means no tuplet. The run goes on while both numbers of the ratio stay
            // the same.
            const auto& d = beats[(size_t) i].voices[0].duration;
            if (d.enters == 1)
            {
                ++i;
                continue;
            }

            int last = i;
            while (last + 1 < n && beats[(size_t) last + 1].voices[0].duration.enters == d.enters
                   && beats[(size_t) last + 1].voices[0].duration.times == d.times)
                ++last;

            // Plain lengths make the usual steps fit inside a tuplet. Three triplet eighths count
            // 480 each, so 960 links the first two; the third is linked later, when their real
            // lengths of 320 add up to 960.
            for (int q = 120; q <= 960; q *= 2)
            {
                int64_t before = 0;   // plain lengths of beats i..l-1
                int l = i;
                while (l < last)
                {
                    if (before % q != 0)
                    {
                        before += beats[(size_t) l].voices[0].duration.getPlainTicks();
                        ++l;
                        continue;
                    }
                    int64_t sum = beats[(size_t) l].voices[0].duration.getPlainTicks();
                    int e = l;
                    while (e < last)
                    {
                        ++e;
                        sum += beats[(size_t) e].voices[0].duration.getPlainTicks();
                        if (sum >= q)
                            break;
                    }
                    if (sum == q && e > l)
                    {
                        beamBeats (measure, l, e);
                        for (int k = l; k <= e; ++k)
                            before += beats[(size_t) k].voices[0].duration.getPlainTicks();
                        l = e + 1;
                    }
                    else
                    {
                        before += beats[(size_t) l].voices[0].duration.getPlainTicks();
                        ++l;
                    }
                }
            }

            // The whole run is one group, so six triplet eighths in a row are stored as a single
            // span, not as two.
            measure.tupletGroups.push_back ({ i, last });
            i = last + 1;
        }
    }

    // Small steps come first, so the tightest pairs are made before wider steps join them. A
    // quarter denominator runs through 120, 240, 480 and 960; an eighth stops at 480.
    const int d = measure.header.timeSignature.denominator.getTicks();
    if (d >= 120)
        for (int q = 120; q <= 60 * (d / 60); q *= 2)
            beamByQuantize (measure, q);

    const auto& ts = measure.header.timeSignature;
    if (ts.denominator.value == 8 && (ts.numerator == 6 || ts.numerator == 12))
    {
        // Three eighths of 480 ticks each: six eighths in 6/8 become two groups, beats 0 to 2 and
        // 3 to 5.
        beamByQuantize (measure, 1440);
        // Adds no beams, since the denominator is an eighth; the call is there to mark the swung
        // pairs.
        if (measure.header.tripletFeel == 1)
            beamByQuantize (measure, 960);
    }
}
