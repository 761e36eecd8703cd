/*
 * Reads the Guitar Pro 5 byte stream by replacing the inherited steps whose layout changed. The
 * stream is read strictly forwards and its fields carry no tags, so each read and skip must keep
 * its size and its place: one byte too many or too few shifts everything after it. readSong sets
 * the outer order and passes the channels it has collected to the inherited readSongBody. Several
 * steps branch on is500(), because a 5.00 file lacks some fields that later ones have.
 */
#include "tab/KVGP5Reader.h"

void KVGP5Reader::readSong (KVTabInput& in, KVTabSong& song)
{
    readInfo (in, song);
    readLyrics (in, song);
    readPageSetup (in, song);
    song.tempoName = in.readTextBlock();
    song.tempo = in.readI32();
    // A 5.00 file has no byte here, so nothing may be read and hideTempo stays as it was.
    if (! is500())
        song.hideTempo = in.readI8() > 0;
    song.key = in.readI8();
    song.octave = in.readI32();

    std::vector<KVTabMidiChannel> channels;
    readMidiChannels (in, channels);
    readDirections (in, song);
    in.skip (4);    // master reverb

    readSongBody (in, song, channels);
}

void KVGP5Reader::readDirections (KVTabInput& in, KVTabSong& song)
{
    // One measure number (from 1) per direction; anything below 1 means none.
    for (auto& d : song.directions)
    {
        const int measure = in.readI16();
        // Measures are counted from 0 in the song, so a stored 5 becomes 4.
        d = measure >= 1 ? measure - 1 : -1;
    }
}

void KVGP5Reader::readPageSetup (KVTabInput& in, KVTabSong& song)
{
    if (! is500())
        in.skip (19);   // master effect
    song.pageWidth = in.readI32();
    song.pageHeight = in.readI32();
    song.marginLeft = in.readI32();
    song.marginRight = in.readI32();
    song.marginTop = in.readI32();
    song.marginBottom = in.readI32();
    song.scoreScale = (float) in.readI32() / 100.0f;
    const int low = in.readU8();
    const int high = in.readU8();
    // Nine flags spread over two bytes: bit 0 of the second becomes bit 8, so 0xFF and 0x03 give
    // 0x1FF and the other bits of the second byte are dropped.
    song.headerFooterFlags = low | ((high & 0x01) << 8);

    juce::String* templates[] = { &song.titleTemplate, &song.subtitleTemplate, &song.artistTemplate, &song.albumTemplate,
                                  &song.wordsTemplate, &song.musicTemplate, &song.wordsAndMusicTemplate };
    for (auto* t : templates)
        *t = in.readTextBlock();
    // Read in a statement of its own: C++ does not fix the order in which two calls inside one
    // expression run, and the two lines could change places.
    const auto first = in.readTextBlock();
    song.copyrightTemplate = first + "\n" + in.readTextBlock();
    song.pageNumberTemplate = in.readTextBlock();
}

KVTabMeasureHeader KVGP5Reader::readMeasureHeader (KVTabInput& in, int index, KVTabTimeSignature& timeSignature, KVTabSong& song)
{
    if (index > 0)
        in.skip (1);

    KVTabMeasureHeader header;
    header.number = index + 1;
    header.start = 0;
    header.tempo = song.tempo;

    const int flags = in.readU8();
    // timeSignature is changed in place and so carries over: with only bit 0x01 set, 3/4 becomes
    // 2/4 by reading the numerator alone.
    if (flags & 0x01)
        timeSignature.numerator = in.readI8();
    if (flags & 0x02)
        timeSignature.denominator.value = in.readI8();
    header.repeatOpen = (flags & 0x04) != 0;
    header.timeSignature = timeSignature;
    if (flags & 0x08)
        header.repeatClose = in.readI8() - 1;
    // The marker comes before the alternative ending in the stream, although its flag bit is the
    // higher one.
    if (flags & 0x20)
        readMarker (in, header);
    if (flags & 0x10)
        header.repeatAlternative = in.readU8();
    if (flags & 0x40)
    {
        const int r = in.readI8();
        // Negative keys are moved above the others: 2 stays 2, while -1 becomes 8 and -7 becomes
        // 14.
        header.keySignature = r >= 0 ? r : 7 - r;
        header.keySignatureType = in.readI8();
    }
    else if (index > 0 && ! song.measureHeaders.empty())
    {
        // Without a key of its own a measure keeps the one before it, so that header must already
        // be in song.measureHeaders.
        header.keySignature = song.measureHeaders.back().keySignature;
        header.keySignatureType = song.measureHeaders.back().keySignatureType;
    }
    header.doubleBar = (flags & 0x80) != 0;
    // Real files carry the four beam bytes with any time-signature change,
    // numerator or denominator.
    if (flags & 0x03)
        in.skip (4);
    // Takes the place of the ending byte that was read above when bit 0x10 is set; a header holds
    // one or the other.
    if ((flags & 0x10) == 0)
        in.skip (1);
    const int feel = in.readU8();
    header.tripletFeel = feel == 1 ? 1 : feel == 2 ? 2 : 0;
    return header;
}

void KVGP5Reader::readTracks (KVTabInput& in, KVTabSong& song, int count, std::vector<KVTabMidiChannel>& channels)
{
    if (count > 0)
        in.requireRoom (count, 140);

    for (int p = 0; p < count; ++p)
    {
        KVTabTrack track;
        track.number = p + 1;
        // The padding byte comes before the flags in real files.
        if (p == 0 || is500())
            in.skip (1);
        readTrackHeader (in, track, channels);
        in.skip (is500() ? 44 : 49);
        if (! is500())
        {
            // Both texts are dropped, but the calls must stay because they move the stream past
            // them.
            in.readTextBlock();
            in.readTextBlock();
        }
        song.tracks.push_back (std::move (track));
    }
    in.skip (is500() ? 2 : 1);
}

void KVGP5Reader::readMeasure (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int& x)
{
    readVoiceBeats (in, measure, track, 0, x, true);
    // The second voice gets its own position counter, so that its beats do not push the caller's x
    // further along.
    int unused = 0;
    readVoiceBeats (in, measure, track, 1, unused, false);
    beamMeasure (measure);
    // Line-break byte; real files may end without the last measure's one.
    if (! in.atEnd())
        in.skip (1);
}

int KVGP5Reader::readBeat (KVTabInput& in, int start, KVTabMeasure& measure, KVTabTrack& track, int voice)
{
    const int ticks = KVGP4Reader::readBeat (in, start, measure, track, voice);
    // These flags follow the whole beat as the inherited step reads it, and bit 0x0800 announces
    // one more byte.
    const int flags2 = in.readI16();
    if (flags2 & 0x0800)
        in.skip (1);
    return ticks;
}

void KVGP5Reader::readChord (KVTabInput& in, int stringCount, KVTabBeat& beat)
{
    // Always the long form; its flag byte is not read.
    KVTabChord chord (stringCount);
    in.skip (1);
    readLongChord (in, chord);
    keepChord (beat, chord);
}

void KVGP5Reader::readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change)
{
    change.instrument.value = in.readI8();
    in.skip (16);
    // The order serves twice: as the order of the value bytes and as the bit numbers of the flags
    // below. Flags of 0x05 set allTracks for volume and chorus.
    KVTabMixValue* items[] = { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo };
    for (auto* item : items)
        item->value = in.readI8();
    change.tempoName = in.readTextBlock();
    change.tempo = in.readI32();
    readMixDurations (in, change);
    // A negative tempo means no change, and then neither the duration nor the hide byte is in the
    // stream.
    if (change.tempo >= 0)
    {
        change.tempoDuration = in.readI8();
        measure.header.tempo = change.tempo;
        change.hideTempo = is500() ? false : in.readI8() > 0;
    }
    const int flags = in.readU8();
    for (int i = 0; i < 6; ++i)
        items[i]->allTracks = (flags & (1 << i)) != 0;
    change.tempoAllTracks = true;
    in.skip (1);   // wah
    if (! is500())
    {
        in.readTextBlock();
        in.readTextBlock();
    }
}

void KVGP5Reader::readNote (KVTabInput& in, KVTabNote& note, KVTabString& string, KVTabTrack& track, KVTabNoteEffect& effect)
{
    const int flags = in.readU8();
    note.string = string.number;
    note.effect.heavyAccentuated = (flags & 0x02) != 0;
    note.effect.ghostNote = (flags & 0x04) != 0;
    note.effect.accentuated = (flags & 0x40) != 0;

    if (flags & 0x20)
    {
        const int type = in.readU8();
        note.tied = type == 2;
        note.effect.deadNote = type == 3;
    }
    readVelocityFretAndFingering (in, note, track, flags);
    // Real files hold the duration percent as one 8-byte double.
    if (flags & 0x01)
        in.skip (8);
    in.skip (1);   // second flags
    if (flags & 0x08)
    {
        readNoteEffects (in, effect);
        // The raw data becomes semitones only here, where fret and string are at hand;
        // readArtificialHarmonic has neither.
        if (effect.harmonic)
            effect.harmonicData = adjustHarmonicData (effect.harmonicData, note.value, note.string);
    }
}

int KVGP5Reader::adjustHarmonicData (int data, int fret, int string)
{
    // Small data passes through unchanged, such as the 0 that harmonics other than type 2 leave.
    if (data < 100)
        return data;
    if (data >= 200)
        return 5;
    // For data from 100 to 199 the fret is taken out and the rest compared with the string's
    // entry. Data 111 at fret 5 on string 2 gives 107, whose remainder 7 matches row[1], so the
    // result is 7; data 112 gives 108 and so 12.
    const int v = data - fret + 1;
    const int c = string - 1;
    if (c < 0 || c > 5)
        return 12;
    static const int row[] = { 0, 7, 3, 10, 5, 0 };
    return v % 100 == row[c] ? 7 : 12;
}

void KVGP5Reader::readGrace (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.graceFret = in.readU8();
    // A stored 6 becomes velocity 95, on the same scale of steps of 16 that the other readers use.
    effect.graceVelocity = in.readU8() * 16 - 1;
    const int transition = in.readI8();
    effect.graceDuration = in.readU8();
    const int flags = in.readU8();
    effect.graceDead = (flags & 0x01) != 0;
    effect.grace = true;
    effect.graceOnBeat = (flags & 0x02) != 0;
    // The file's 0 becomes 3, the values 1 to 3 stay, and anything else becomes 0.
    effect.graceTransition = transition == 0 ? 3 : (transition >= 1 && transition <= 3) ? transition : 0;
}

void KVGP5Reader::readArtificialHarmonic (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.harmonic = true;
    // The kind read next decides how many bytes follow: three for 2, one for 3, none for the rest.
    effect.harmonicData = 0;
    switch (in.readI8())
    {
        case 2:
        {
            const int a = in.readI8();
            const int b = in.readI8();
            const int c = in.readI8();
            effect.harmonicType = 1;
            // The third byte picks the hundred that adjustHarmonicData tests: 11, 0 and 1 give
            // 111.
            effect.harmonicData = a + b + c * 100;
            break;
        }
        case 3: in.skip (1); effect.harmonicType = 2; break;
        case 4: effect.harmonicType = 3; break;
        case 5: effect.harmonicType = 4; break;
        default: effect.harmonicType = 0; break;
    }
}
