/*
 * Reads the body of a Guitar Pro 4 file by replacing those steps of the Guitar Pro 3 chain whose
 * bytes differ. Song-wide values, lyrics and MIDI channels come first, then the shared body reader
 * takes over and reaches the chord, beat, mix table and note steps below. Data is consumed
 * strictly in stream order: flag bytes announce optional fields, so a field read out of turn, or
 * left unread, shifts everything after it. The version text also decides how some values are
 * interpreted.
 */
#include "tab/KVGP4Reader.h"

void KVGP4Reader::readSong (KVTabInput& in, KVTabSong& song)
{
    readInfo (in, song);
    // A zero or negative byte means no triplet feel; any positive one is stored as 1.
    song.tripletFeel = in.readI8() > 0 ? 1 : 0;
    readLyrics (in, song);
    song.tempo = in.readI32();
    song.key = in.readI32();
    song.octave = in.readI8();

    std::vector<KVTabMidiChannel> channels;
    readMidiChannels (in, channels);

    readSongBody (in, song, channels);
}

void KVGP4Reader::readLyrics (KVTabInput& in, KVTabSong& song)
{
    song.lyricsTrack = in.readI32();
    // Five lines are read even when their texts are empty, since each still occupies its place in
    // the stream.
    for (int i = 0; i < 5; ++i)
    {
        KVTabLyricLine line;
        line.fromMeasure = in.readI32();
        line.text = in.readTextBlock();
        song.lyrics.push_back (line);
    }
}

bool KVGP4Reader::isVersion5() const
{
    return version == "FICHIER GUITAR PRO v5.00" || version == "FICHIER GUITAR PRO v5.10" || version == "FICHIER GUITAR PRO v5";
}

// Compares whole texts, so a version not listed here counts as not 4; toSlideType depends on that
// answer.
bool KVGP4Reader::isVersion4() const
{
    static const char* texts[] = { "FICHIER GUITAR PRO v4", "FICHIER GUITAR PRO v4.0", "FICHIER GUITAR PRO v4.00",
                                   "FICHIER GUITAR PRO v4.00A", "FICHIER GUITAR PRO v4.06", "FICHIER GUITAR PRO L4.06" };
    for (auto* t : texts)
        if (version == t)
            return true;
    return false;
}

void KVGP4Reader::readChord (KVTabInput& in, int stringCount, KVTabBeat& beat)
{
    KVTabChord chord (stringCount);
    if ((in.readU8() & 0x01) == 0)
    {
        readShortChord (in, chord);
    }
    else
    {
        readLongChord (in, chord);
    }

    keepChord (beat, chord);
}

void KVGP4Reader::readLongChord (KVTabInput& in, KVTabChord& chord)
{
    in.skip (16);
    chord.name = in.readFixedText (22);
    in.skip (4);
    chord.firstFret = in.readI32();
    // Seven frets are consumed whatever the string count, which keeps the skip after them aligned.
    readChordFrets (in, chord, 7);
    in.skip (32);
}

// Both flag bytes come before any optional field. The note effect goes unused, so nothing is
// handed on to the beat's notes here.
void KVGP4Reader::readBeatEffects (KVTabInput& in, KVTabBeat& beat, KVTabNoteEffect&)
{
    const int flags1 = in.readU8();
    const int flags2 = in.readU8();
    auto& e = beat.effect;
    e.fadeIn = (flags1 & 0x10) != 0;
    if (flags1 & 0x02)
        e.beatVibrato = true;

    if (flags1 & 0x20)
    {
        const int c = in.readU8();
        e.tapping = c == 1;
        e.slapping = c == 2;
        e.popping = c == 3;
    }
    if (flags2 & 0x04)
        readTremoloBar (in, e);
    if (flags1 & 0x40)
    {
        const int a = in.readI8();
        const int b = in.readI8();
        // The two stroke bytes swap roles with the version. Bytes 0 and 3 give a down value of 3
        // (direction 2) for version 5, but an up value of 3 (direction 1) otherwise. If both are
        // positive, up wins.
        const int up = isVersion5() ? a : b;
        const int down = isVersion5() ? b : a;
        if (up > 0)
        {
            e.strokeDirection = 1;
            e.strokeValue = toStrokeValue (up);
        }
        else if (down > 0)
        {
            e.strokeDirection = 2;
            e.strokeValue = toStrokeValue (down);
        }
    }
    e.rasgueado = (flags2 & 0x01) != 0;
    if (flags2 & 0x02)
    {
        e.pickStroke = in.readI8();
        e.pickStrokeSet = true;
    }
}

void KVGP4Reader::readTremoloBar (KVTabInput& in, KVTabBeatEffect& effect)
{
    const int type = in.readI8();
    const int value = in.readI32();
    std::vector<KVTabBendPoint> points;
    readBendPoints (in, points);
    // Type and value are already consumed by now; without points they are dropped and the effect
    // stays unset.
    if (! points.empty())
    {
        effect.tremoloBar = true;
        effect.tremoloBarType = type;
        effect.tremoloBarValue = value;
        effect.tremoloBarPoints = std::move (points);
    }
}

// The values must be filled in beforehand: a negative one has no duration byte, and reading one
// for it would misalign the rest.
void KVGP4Reader::readMixDurations (KVTabInput& in, KVTabMixTableChange& change)
{
    KVTabMixValue* items[] = { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo };
    for (auto* item : items)
        if (item->value >= 0)
            item->duration = in.readI8();
}

void KVGP4Reader::readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change)
{
    KVGP3Reader::readMixTableChange (in, measure, change);
    const int flags = in.readU8();
    KVTabMixValue* items[] = { &change.volume, &change.balance, &change.chorus, &change.reverb, &change.phaser, &change.tremolo };
    // Bit i belongs to item i, so flags 0x05 apply volume and chorus to all tracks and the other
    // four not. Tempo has no bit in this loop.
    for (int i = 0; i < 6; ++i)
        items[i]->allTracks = (flags & (1 << i)) != 0;
    change.tempoAllTracks = true;
}

int KVGP4Reader::toSlideType (int code) const
{
    switch (code)
    {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        // Code 4 is the one case that depends on the version: 3 for the listed version 4 texts,
        // otherwise 2.
        case 4: return isVersion4() ? 3 : 2;
        case 8: return 3;
        case 16: return 4;
        case 32: return 5;
        case -1: return 4;
        case -2: return 5;
        default: return 6;
    }
}

// The optional fields follow in the order of these checks, not in bit order: bend, grace, tremolo
// picking, slide, harmonic, trill.
void KVGP4Reader::readNoteEffects (KVTabInput& in, KVTabNoteEffect& effect)
{
    const int flags1 = in.readU8();
    const int flags2 = in.readU8();

    if (flags1 & 0x01)
        readBend (in, effect);
    if (flags1 & 0x10)
        readGrace (in, effect);
    if (flags2 & 0x04)
        readTremoloPicking (in, effect);
    if (flags2 & 0x08)
    {
        effect.slide = true;
        effect.slideType = toSlideType (in.readI8());
    }
    if (flags2 & 0x10)
        readArtificialHarmonic (in, effect);
    if (flags2 & 0x20)
        readTrill (in, effect);

    effect.letRing = (flags1 & 0x08) != 0;
    effect.hammer = (flags1 & 0x02) != 0;
    // Only ever switched on, so a vibrato already present in the effect survives, whereas the
    // assignments around it overwrite.
    if (flags2 & 0x40)
        effect.vibrato = true;
    effect.palmMute = (flags2 & 0x02) != 0;
    effect.staccato = (flags2 & 0x01) != 0;
}

void KVGP4Reader::readTremoloPicking (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.tremoloPicking = true;
    const int v = in.readU8();
    // 2 gives 16 and 3 gives 32; any other byte falls back to 8.
    effect.tremoloPickingDuration.value = v == 2 ? 16 : v == 3 ? 32 : 8;
}

void KVGP4Reader::readArtificialHarmonic (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.harmonic = true;
    // A Guitar Pro 4 tapped harmonic (3) carries no fret byte in real files.
    switch (in.readI8())
    {
        case 3: effect.harmonicType = 2; break;
        case 4: effect.harmonicType = 3; break;
        case 5: effect.harmonicType = 4; break;
        // 15 sounds an octave and a fifth up (the harmonic seven frets up),
        // 17 two octaves up (five frets up), as the same songs saved as
        // Guitar Pro 5 files show.
        case 15: effect.harmonicType = 1; effect.harmonicData = 7; break;
        case 17: effect.harmonicType = 1; effect.harmonicData = 5; break;
        case 22: effect.harmonicType = 1; effect.harmonicData = 12; break;
        // Unknown codes still leave the note marked as a harmonic, with type 0 and harmonicData
        // untouched.
        default: effect.harmonicType = 0; break;
    }
}

void KVGP4Reader::readTrill (KVTabInput& in, KVTabNoteEffect& effect)
{
    effect.trillFret = in.readI8();
    const int period = in.readI8();
    effect.trill = true;
    // Period 2 gives 32, 3 gives 64, and anything else, negatives included, gives 16.
    effect.trillDuration.value = period == 2 ? 32 : period == 3 ? 64 : 16;
}
