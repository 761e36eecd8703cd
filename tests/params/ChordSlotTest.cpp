// Chord slots: rebuilt from their parameters, chosen by index and mode,
// transposed as a bank; the control module reads them as its chord provider.

#include "control/LocalCtrlModule.h"
#include "plugin/PluginProcessor.h"
#include "shared/KVSharedTables.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
// A processor that has been prepared and has rendered one block, with chord mode 28 and
// transposition 29 at 0. Tests can then count on chord parameters rebuilding their slots at once
// and on transposition starting from nothing.
struct Bank
{
    Bank()
    {
        fixture.prepare (44100.0);
        fixture.process (512);   // this thread is the audio thread from here on
        set (28, 0.0f);
        set (29, 0.0f);
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVChordV1& slot (int i) { return list().chordSlots[i]; }
    void set (int id, float value) { list().setParameter (id, value); }
    float get (int id) { return list().getParameter (id); }
    // One entry per string; -1 stands for a string that is not played.
    std::array<int32_t, 6> frets (int i)
    {
        std::array<int32_t, 6> f {};
        for (size_t s = 0; s < 6; ++s)
            f[s] = slot (i).frets[s];
        return f;
    }
    void setFrets (int i, std::array<int32_t, 6> f)
    {
        for (size_t s = 0; s < 6; ++s)
            slot (i).frets[s] = f[s];
    }

    ProcessorFixture fixture;
};

// First ids of three runs with one parameter per slot: slot 3 has its root at 330, its type at 355
// and its position at 380. The runs lie 25 apart, room for slots 0 to 24.
constexpr int rootId = 327, typeId = 352, positionId = 377;
} // namespace

TEST (ChordSlots, ParametersRebuildTheSlot)
{
    Bank b;
    b.set (typeId + 0, 0.0f);
    b.set (positionId + 0, 0.0f);
    b.set (rootId + 0, 7.0f);
    EXPECT_EQ (b.slot (0).rootName, NOTE_NAMES[7]);
    EXPECT_EQ (b.slot (0).typeName, CHORD_TYPE_NAMES[0]);
    EXPECT_GE (b.slot (0).presetIndex, 0) << "a preset chord takes its fingering from the tables";
    // A change to a chord also marks the chord file in use as modified.
    EXPECT_FALSE (b.list().currentChordFile.unmodified);
}

TEST (ChordSlots, UserChordsKeepTheirFrets)
{
    Bank b;
    const std::array<int32_t, 6> own { -1, 5, 7, 7, 6, 5 };
    b.setFrets (3, own);
    // Type 30 is "User". The rebuild renames the slot but has no table fingering to put in, so the
    // frets must survive it.
    b.set (typeId + 3, 30.0f);
    EXPECT_EQ (b.slot (3).typeName, "User");
    EXPECT_EQ (b.frets (3), own);

    b.set (typeId + 4, 0.0f);
    b.set (positionId + 4, 0.0f);
    // Position and frets are written straight into the slot, past the parameters, so the next
    // rebuild has something to overwrite.
    b.slot (4).position = 3;
    b.setFrets (4, own);
    b.set (rootId + 4, 2.0f);   // rebuilt with its position parameter, 0: a preset again
    EXPECT_NE (b.frets (4), own);
}

TEST (ChordSlots, TranspositionMovesRootsAndUserFrets)
{
    Bank b;
    b.set (rootId + 0, 11.0f);
    b.set (typeId + 0, 0.0f);
    b.set (typeId + 1, 30.0f);
    b.setFrets (1, { -1, 3, 2, 0, 1, 0 });
    b.set (typeId + 2, 30.0f);
    b.setFrets (2, { 24, -1, -1, -1, -1, -1 });

    // One semitone up: root 11 becomes 12 and wraps to 0; fret 24 becomes 25 and drops an octave
    // to 13.
    b.set (29, 1.0f);
    EXPECT_FLOAT_EQ (b.get (rootId + 0), 0.0f) << "11 wraps to 0";
    EXPECT_EQ (b.frets (2)[0], 13) << "fret 24 moves to 13";

    // The value is absolute, not a step: 2 after 1 moves the bank by one more semitone. Slot 1 has
    // then moved twice, 3 to 5 and 0 to 2, with its unplayed string still at -1.
    b.set (29, 2.0f);
    EXPECT_FLOAT_EQ (b.get (rootId + 0), 1.0f);
    EXPECT_EQ (b.slot (0).rootName, NOTE_NAMES[1]) << "preset slots are rebuilt";
    EXPECT_EQ (b.frets (1), (std::array<int32_t, 6> { -1, 5, 4, 2, 3, 2 }));
    EXPECT_EQ (b.list().currentChordFile.key, 2);

    // Going down, an open string must wrap up an octave, since a plain 0 - 1 would turn it into
    // -1, an unplayed string.
    b.setFrets (1, { 0, -1, -1, -1, -1, -1 });
    b.set (29, 0.0f);
    EXPECT_EQ (b.frets (1)[0], 10) << "0 goes to 11, then 10";
    EXPECT_FLOAT_EQ (b.get (rootId + 0), 11.0f);

    const auto before = b.frets (1);
    b.set (29, 0.0f);
    EXPECT_EQ (b.frets (1), before) << "the same value changes nothing";
}

TEST (ChordSlots, IndexAndModeChooseTheStrummersChord)
{
    Bank b;
    auto& strummer = b.fixture.processor->getCtrlModule().getStrummer();
    auto& sequencer = b.fixture.processor->getCtrlModule().getSequencer();

    // Slot 13 answers to key switch 49, which is 36 + 13. A page holds twelve chords, so 13 falls
    // on page 1 and 11 on page 0.
    b.set (404, 13.0f);
    EXPECT_EQ (strummer.chord.load(), &b.slot (13));
    EXPECT_EQ (sequencer.keySwitchNotes.toVector(), (std::vector<int32_t> { 49 }));
    EXPECT_FLOAT_EQ (b.get (405), 1.0f) << "the page follows the chord";
    b.set (404, 11.0f);
    EXPECT_FLOAT_EQ (b.get (405), 0.0f);

    // Mode 1 moves the strummer to slot 24, and the key switches become the notes of that chord
    // instead of a single key.
    b.set (28, 1.0f);
    EXPECT_EQ (strummer.chord.load(), &b.slot (24));
    const auto notes = b.slot (24).getChordNotes();
    EXPECT_EQ (sequencer.keySwitchNotes.toVector(), (std::vector<int32_t> (notes.begin(), notes.end())));

    b.set (404, 5.0f);
    EXPECT_EQ (strummer.chord.load(), &b.slot (24)) << "detect mode ignores the index";
    EXPECT_FLOAT_EQ (b.get (404), 5.0f);
}

TEST (ChordSlots, TheControlModuleReadsTheSlots)
{
    Bank b;
    auto& module = b.fixture.processor->getCtrlModule();
    // The provider is the list's own array, not a copy, so a rebuilt slot is seen without handing
    // anything over.
    ASSERT_EQ (module.getChordProvider(), &b.list().chordSlots);

    b.set (typeId + 6, 0.0f);
    b.set (positionId + 6, 0.0f);
    b.set (rootId + 6, 9.0f);
    b.set (404, 6.0f);
    const auto active = module.getChordProvider()->getActiveChord();
    EXPECT_EQ (active.rootIndex, 9);
    EXPECT_EQ (active.typeIndex, 0);
    for (size_t s = 0; s < 6; ++s)
        EXPECT_EQ (active.frets[s], b.slot (6).frets[s]);

    // detectChord fills the shape it is given; C, E and G must come out as a named chord on root
    // 0.
    KNGChordShape detected;
    const int32_t keys[] = { 36, 40, 43 };   // C E G
    module.getChordProvider()->detectChord (keys, 3, detected);
    EXPECT_EQ (detected.rootIndex, 0);
    EXPECT_FALSE (detected.isUser);
}

TEST (ChordSlots, BeforeTheFirstPrepareOnlyTheValueIsStored)
{
    // A bare fixture, because Bank would already prepare the processor.
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    const auto name = list.chordSlots[0].rootName;
    // Five semitones on, modulo 12, is a different root whatever the default is, so an unwanted
    // rebuild would show in the name.
    const int next = ((int) list.getParameter (rootId) + 5) % 12;
    list.setParameter (rootId, (float) next);
    EXPECT_FLOAT_EQ (list.getParameter (rootId), (float) next);
    EXPECT_EQ (list.chordSlots[0].rootName, name);
}

TEST (PlayState, TheStateDocumentReadsTheModulesPlayState)
{
    Bank b;
    auto& module = b.fixture.processor->getCtrlModule();
    auto& access = b.list().getStateAccess();
    // Both sides share one object, so what the module sets below can be read through the state
    // access and the other way round.
    EXPECT_EQ (&module.play(), &b.list().playState);

    module.setArticulation (artPalmMute);
    EXPECT_EQ (access.getArticulation(), artPalmMute);
    access.setPosition (7);
    EXPECT_EQ (module.play().capoPosition, 7);

    // From another thread the change waits for the audio thread.
    std::thread other ([&access] { access.setArticulation (artSlideIn); });
    other.join();
    // The other thread has finished, yet the old articulation still stands; the next processed
    // block takes the change over.
    EXPECT_EQ (module.play().articulationCode, artPalmMute);
    b.fixture.process (512);
    EXPECT_EQ (module.play().articulationCode, artSlideIn);
}

TEST (PlayState, AStateCarriesPatternsAndChordsToTheEngine)
{
    Bank a;
    a.list().strumPatterns[1].notes = { { 70, 99, 0, 1 }, { 72, 88, 4, 5 } };
    a.list().strumPatterns[1].bpm = 97;
    a.set (typeId + 5, 30.0f);
    // In standard tuning the four fretted strings sound E, B, E and G, the E minor that the loaded
    // slot is named after.
    a.setFrets (5, { -1, 7, 9, 9, 8, -1 });
    a.set (rootId + 2, 4.0f);
    auto state = a.list().saveState();
    ASSERT_NE (state, nullptr);

    Bank b;
    ASSERT_TRUE (b.list().loadState (state.get()));
    b.fixture.process (512);   // nothing else renders: the load acts on this thread anyway
    const auto& pattern = b.list().strumPatterns[1];
    ASSERT_EQ (pattern.notes.size(), 2u);
    EXPECT_EQ (pattern.notes.back().note, 72);
    EXPECT_EQ (pattern.bpm, 97);
    EXPECT_EQ (b.frets (5), (std::array<int32_t, 6> { -1, 7, 9, 9, 8, -1 }));
    // A "User" fingering comes back named after the chord it forms (E minor), frets kept.
    EXPECT_EQ (b.slot (5).typeName, "min");
    EXPECT_EQ (b.slot (5).rootName, "E");
    EXPECT_EQ (b.slot (2).rootName, NOTE_NAMES[4]);
}

TEST (PlayState, TheRiffPagesRiffIsTheRiffersAndTheStates)
{
    Bank a;
    auto& riffer = a.fixture.processor->getCtrlModule().getRiffer();
    // The riffer edits the list's riff through a pointer, so setRiff() must fill that object in
    // place.
    EXPECT_EQ (riffer.editedRiff, &a.list().currentRiff);

    KVRiffData data;
    data.name = "Test";
    data.tempo = 100;
    data.quantize = 1;
    data.timeSignature = 2;
    KVRiffNoteData note;
    note.lane = 2;
    note.begin = 3;
    note.end = 4;
    note.fret = 5;
    note.velocity = 90;
    data.strings[2].push_back (note);
    a.list().setRiff (data);
    EXPECT_EQ (a.list().currentRiff.lanes[2].size(), 1u);
    EXPECT_EQ (riffer.quantize, 1) << "the riffer's grid follows the riff";

    auto state = a.list().saveState();
    Bank b;
    ASSERT_TRUE (b.list().loadState (state.get()));
    const auto& riff = b.list().currentRiff;
    ASSERT_EQ (riff.lanes[2].size(), 1u);
    EXPECT_EQ (riff.lanes[2].front().fret, 5);
    EXPECT_EQ (riff.tempo, 100);
}
