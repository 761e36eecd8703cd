#pragma once

#include "tab/KVGP3Reader.h"

/** Reads a Guitar Pro 4 file: the Guitar Pro 3 steps with lyrics, new chord
    diagrams, two-byte effect flags, trills, tremolo picking and harmonics. */
class KVGP4Reader : public KVGP3Reader
{
public:
    using KVGP3Reader::KVGP3Reader;

    void readSong (KVTabInput& in, KVTabSong& song) override;

protected:
    bool beatHarmonicsApplyToNotes() const override { return false; }
    void readChord (KVTabInput& in, int stringCount, KVTabBeat& beat) override;
    /** The chord of the long form (flag bit 0 set), after its flag byte. */
    static void readLongChord (KVTabInput& in, KVTabChord& chord);
    void readBeatEffects (KVTabInput& in, KVTabBeat& beat, KVTabNoteEffect& effect) override;
    void readTremoloBar (KVTabInput& in, KVTabBeatEffect& effect) override;
    void readMixTableChange (KVTabInput& in, KVTabMeasure& measure, KVTabMixTableChange& change) override;
    void readNoteEffects (KVTabInput& in, KVTabNoteEffect& effect) override;

    virtual void readLyrics (KVTabInput& in, KVTabSong& song);
    virtual void readTremoloPicking (KVTabInput& in, KVTabNoteEffect& effect);
    virtual void readArtificialHarmonic (KVTabInput& in, KVTabNoteEffect& effect);
    virtual void readTrill (KVTabInput& in, KVTabNoteEffect& effect);

    bool isVersion5() const;
    bool isVersion4() const;
    /** The fields of a mix-table change shared by every version after its tempo. */
    void readMixDurations (KVTabInput& in, KVTabMixTableChange& change);
    int toSlideType (int code) const;
};
