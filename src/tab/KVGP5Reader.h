/*
 * Declares the steps in which version 5 departs from the Guitar Pro 4 reader; what is not
 * overridden here runs as inherited. The overrides share no state beyond the version text, which
 * is500() compares to tell the two layouts apart.
 */
#pragma once

#include "tab/KVGP4Reader.h"

/** Reads a Guitar Pro 5 file (5.00 and 5.10): page setup, sound settings,
    two voices per measure. */
class KVGP5Reader : public KVGP4Reader
{
public:
    using KVGP4Reader::KVGP4Reader;

    void readSong (KVTabInput& in, KVTabSong& song) override;

protected:
    bool hasMusicText() const override { return true; }
    KVTabMeasureHeader readMeasureHeader (KVTabInput& in, int index, KVTabTimeSignature& timeSignature, KVTabSong& song) override;
    void readTracks (KVTabInput& in, KVTabSong& song, int count, std::vector<KVTabMidiChannel>& channels) override;
    void readMeasure (KVTabInput& in, KVTabMeasure& measure, KVTabTrack& track, int& x) override;
    int readBeat (KVTabInput& in, int start, KVTabMeasure& measure, KVTabTrack& track, int voice) override;
    void readChord (KVTabInput& in, int stringCount, KVTabBeat& beat) override;
    void readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change) override;
    void readNote (KVTabInput& in, KVTabNote& note, KVTabString& string, KVTabTrack& track, KVTabNoteEffect& effect) override;
    void readGrace (KVTabInput& in, KVTabNoteEffect& effect) override;
    void readArtificialHarmonic (KVTabInput& in, KVTabNoteEffect& effect) override;

    static void readDirections (KVTabInput& in, KVTabSong& song);
    virtual void readPageSetup (KVTabInput& in, KVTabSong& song);

    /* The whole text must match, so any other version text takes the newer layout. A wrong answer
       here would make the reader skip or expect fields that are not in the file, and all later
       reads would be out of step. */
    bool is500() const { return version == "FICHIER GUITAR PRO v5.00"; }

public:
    /** Turns the interval data of an artificial harmonic into 5, 7 or 12 semitones. */
    static int adjustHarmonicData (int data, int fret, int string);
};
