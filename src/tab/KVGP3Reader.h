#pragma once

#include "tab/KVTabInput.h"
#include "tab/KVTabSong.h"

/** Reads the body of a Guitar Pro 3 file into a song. The format is read by
    a chain of virtual steps; the Guitar Pro 4 and 5 readers replace the steps
    that differ. Every step throws KVTabInput::failure on impossible data or a
    premature end of the file. */
class KVGP3Reader
{
public:
    KVGP3Reader (juce::String versionText, bool fourStringMode);
    virtual ~KVGP3Reader() = default;

    virtual void readSong (KVTabInput& in, KVTabSong& song);

    static int getTiedNoteValue (int string, KVTabTrack& track, int& measure, int& beat, int& note);
    static void sumBeatEffect (const KVTabNote& note, KVTabBeat* beat);

    // Beaming: links short notes, finds tuplet runs and triplet-feel pairs.
    static void beamMeasure (KVTabMeasure& measure);
    static void beamBeats (KVTabMeasure& measure, int from, int to);
    static void beamByQuantize (KVTabMeasure& measure, int step);

    /** Layout width of a beat of the given ticks, before its effect extras. */
    static int beatWidth (int ticks);

    juce::String version;
    bool bassMode;

protected:
    virtual void readInfo (KVTabInput& in, KVTabSong& song);
    /** Whether the song information has its own "music" text (Guitar Pro 5). */
    virtual bool hasMusicText() const { return false; }
    /** Measure and track counts, then the measure headers, tracks and measures. */
    void readSongBody (KVTabInput& in, KVTabSong& song, std::vector<KVTabMidiChannel>& channels);
    virtual void readMidiChannels (KVTabInput& in, std::vector<KVTabMidiChannel>& channels);
    virtual void readMeasureHeaders (KVTabInput& in, KVTabSong& song, int count);
    virtual KVTabMeasureHeader readMeasureHeader (KVTabInput& in, int index, KVTabTimeSignature& timeSignature, KVTabSong& song);
    virtual void readMarker (KVTabInput& in, KVTabMeasureHeader& header);
    virtual void readTracks (KVTabInput& in, KVTabSong& song, int count, std::vector<KVTabMidiChannel>& channels);
    /** A track's flags, name, strings, port, channel, fret count, capo and colour
        (the part every version shares). */
    void readTrackHeader (KVTabInput& in, KVTabTrack& track, std::vector<KVTabMidiChannel>& channels);
    virtual void readChannel (KVTabInput& in, KVTabMidiChannel& channel, std::vector<KVTabMidiChannel>& channels);
    virtual void readMeasures (KVTabInput& in, KVTabSong& song);
    virtual void readMeasure (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int& x);
    virtual int readBeat (KVTabInput& in, int start, KVTabMeasure& measure, KVTabTrack& track, int voice);
    virtual KVTabBeat* getBeat (KVTabMeasure& measure, int start);
    virtual void readDuration (KVTabInput& in, int beatFlags, KVTabDuration& duration);
    virtual void readChord (KVTabInput& in, int stringCount, KVTabBeat& beat);
    /** The chord of the short form (flag bit 0 clear): a name, a first fret and, unless it is 0, six frets. */
    static void readShortChord (KVTabInput& in, KVTabChord& chord);
    /** `count` frets; those beyond the track's strings are read and dropped. */
    static void readChordFrets (KVTabInput& in, KVTabChord& chord, int count);
    /** A chord with a played fret becomes the beat's chord. */
    static void keepChord (KVTabBeat& beat, const KVTabChord& chord);
    virtual void readBeatEffects (KVTabInput& in, KVTabBeat& beat, KVTabNoteEffect& effect);
    virtual void readTremoloBar (KVTabInput& in, KVTabBeatEffect& effect);
    virtual int toStrokeValue (int speed);
    virtual void readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change);
    virtual void readNote (KVTabInput& in, KVTabNote& note, KVTabString& string, KVTabTrack& track, KVTabNoteEffect& effect);
    virtual void readNoteEffects (KVTabInput& in, KVTabNoteEffect& effect);
    virtual void readBend (KVTabInput& in, KVTabNoteEffect& effect);
    virtual void readGrace (KVTabInput& in, KVTabNoteEffect& effect);
    virtual int readColor (KVTabInput& in);
    virtual int parseRepeatAlternative (KVTabSong& song, int measureNumber, int count);

    /** Reads the beats of one voice from the measure's start; returns the layout position. */
    void readVoiceBeats (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int voice, int& x, bool layout);
    /** Reads the string byte and the notes it announces into a beat's voice. */
    void readBeatNotes (KVTabInput& in, KVTabBeat& beat, KVTabTrack& track, int voice, const KVTabNoteEffect& beatNoteEffect, bool takeHarmonic);
    /** Whether a beat's harmonic effect passes to its notes (Guitar Pro 3 only). */
    virtual bool beatHarmonicsApplyToNotes() const { return true; }
    /** The fret byte with the tie lookup, limits and inheritance of a tied note. */
    /** A note's velocity (flag 0x10), fret (0x20) and fingering (0x80). */
    void readVelocityFretAndFingering (KVTabInput& in, KVTabNote& note, KVTabTrack& track, int flags);
    void readFret (KVTabInput& in, KVTabNote& note, KVTabTrack& track);
    /** The tie search: the latest earlier note of the track on that string. */
    static KVTabNote* findTiedNote (int string, KVTabTrack& track, int& measure, int& beat, int& note);
    void readBendPoints (KVTabInput& in, std::vector<KVTabBendPoint>& points);

    static constexpr int maxBeatsPerVoice = 500;
    int64_t beatsLeft = KVTabInput::maxBeats;
};
