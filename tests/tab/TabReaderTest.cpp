/*
 * Loads tablature from sample files or from bytes built in memory, and checks the song model that
 * comes out: tracks, strings, measures, beats, voices, notes and effects. Tests enter by one of
 * three doors: readAny for a sample file whatever its format, KVTabFileLoader::readData for bytes
 * with a file name, and readGuitarPro where the test needs the input's remaining byte count or the
 * thrown refusal. The sample files carry fixed expectations, so replacing one means working out
 * its numbers again. Positions are checked in ticks, 960 to a quarter note, and measures, beats
 * and voices are indexed from 0 while string numbers count from 1. No state passes between tests,
 * so they run in any order.
 */
#include "tab/KVGP3Reader.h"
#include "tab/KVGP5Reader.h"
#include "tab/KVTabSummary.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace TabTestFiles;

namespace
{
// One row of expectations for a sample file. A negative note count means the total is not
// compared, and the last four numbers are used only if the chosen track has notes in its first
// voice, so rows for empty files hold zeros there.
struct FileFacts
{
    const char* name;
    int tracks;
    const char* trackName;   // of the first six-string track, or track 0
    int measures;
    int tempo;
    int notes;               // every note of every voice of every track
    int firstString, firstFret, lastString, lastFret;   // first voice of that track
};

// Falls back to track 0 when findPlayableTrack answers -1, as it does for 001_Funky_Guy.gp5, so
// such files can still be checked. The song must have at least one track and must outlive the
// returned reference.
const KVTabTrack& mainTrack (const KVTabSong& song)
{
    const int t = KVTabFileLoader::findPlayableTrack (song);
    return song.tracks[(size_t) juce::jmax (0, t)];
}

// Tied notes and the notes of second voices count as well, so the total can exceed the number of
// notes a listener hears struck.
int countNotes (const KVTabSong& song)
{
    int n = 0;
    for (auto& t : song.tracks)
        for (auto& m : t.measures)
            for (auto& b : m.beats)
                for (auto& v : b.voices)
                    n += (int) v.notes.size();
    return n;
}

// Gathers the notes in playing order, and within a chord in the order the voice stores them. The
// pointers lead into the track's own vectors, so they hold only while the song lives and its notes
// are not changed.
std::vector<const KVTabNote*> firstVoiceNotes (const KVTabTrack& track)
{
    std::vector<const KVTabNote*> notes;
    for (auto& m : track.measures)
        for (auto& b : m.beats)
            for (auto& n : b.voices[0].notes)
                notes.push_back (&n);
    return notes;
}
}

// Facts that a reader misaligned by even one byte would not reproduce.
TEST (TabReader, EveryRealFileReadsItsKnownFacts)
{
    // Read a row as name, tracks, track name, measures, tempo, notes, then string and fret of the
    // first and last note. Chords.gp3, for example, has 78 notes, begins on string 1 open and ends
    // on string 6 at fret 1.
    const FileFacts table[] = {
        { "001_Funky_Guy.gp5", 2, "Electric Bass", 2, 125, -1, 4, 3, 2, 3 },
        { "Chords.gp3", 1, "Track 1", 8, 120, 78, 1, 0, 6, 1 },
        { "Chords.gp4", 1, "Track 1", 8, 120, 78, 1, 0, 6, 1 },
        { "Chords.gp5", 1, "Track 1", 8, 120, 78, 1, 0, 6, 1 },
        { "Demo_v5.gp5", 5, "Rhythm Guitar", 49, 165, 1923, 3, 5, 5, 3 },
        { "Directions.gp5", 1, "Track 1", 19, 120, 19, 6, 0, 6, 0 },
        { "Duration.gp3", 1, "Track 1", 6, 120, 37, 6, 0, 6, 0 },
        { "Effects.gp3", 1, "Track 1", 14, 120, 45, 6, 0, 6, 12 },
        { "Effects.gp4", 1, "Track 1", 14, 120, 46, 6, 0, 6, 12 },
        { "Effects.gp5", 1, "Track 1", 14, 120, 46, 6, 0, 6, 12 },
        { "Harmonics.gp3", 1, "Track 1", 2, 120, 4, 6, 5, 6, 5 },
        { "Harmonics.gp4", 1, "Track 1", 1, 120, 4, 6, 3, 6, 3 },
        { "Harmonics.gp5", 1, "Track 1", 1, 120, 4, 6, 3, 6, 3 },
        { "Key.gp4", 1, "Track 1", 2, 120, 0, 0, 0, 0, 0 },
        { "Key.gp5", 1, "Track 1", 1, 120, 0, 0, 0, 0, 0 },
        { "Measure_Header.gp3", 1, "Track 1", 3, 120, 5, 5, 2, 5, 4 },
        { "Measure_Header.gp4", 1, "Track 1", 3, 120, 5, 5, 2, 5, 4 },
        { "Measure_Header.gp5", 1, "Track 1", 3, 120, 5, 5, 2, 5, 4 },
        { "No_Wah.gp5", 1, "Track 1", 1, 120, 1, 6, 1, 6, 1 },
        { "RSE.gp5", 2, "Track 1", 2, 120, 0, 0, 0, 0, 0 },
        { "Repeat.gp4", 1, "Track 1", 8, 400, 0, 0, 0, 0, 0 },
        { "Repeat.gp5", 1, "Track 1", 8, 400, 0, 0, 0, 0, 0 },
        { "Slides.gp4", 1, "Track 1", 2, 120, 8, 6, 5, 6, 7 },
        { "Slides.gp5", 1, "Track 1", 3, 120, 12, 6, 5, 6, 7 },
        { "Strokes.gp4", 1, "Track 1", 6, 120, 48, 4, 2, 6, 0 },
        { "Strokes.gp5", 1, "Track 1", 6, 120, 48, 4, 2, 6, 0 },
        { "Tie.gp5", 1, "Track 1", 4, 120, 20, 1, 1, 1, 1 },
        { "Unknown-m.gp5", 1, "Track 1", 5, 120, 72, 6, 1, 6, 8 },
        { "Unknown.gp5", 1, "Track 1", 5, 120, 72, 6, 1, 6, 8 },
        { "Unknown_Chord_Extension.gp5", 1, "Jazz Guitar", 1, 74, 4, 2, 3, 5, 3 },
        { "Vibrato.gp4", 1, "Track 1", 4, 120, 6, 6, 1, 6, 4 },
        { "Voices.gp5", 1, "Track 1", 3, 120, 20, 6, 1, 6, 3 },
        { "Wah-m.gp5", 1, "Track 1", 3, 120, 17, 6, 1, 6, 1 },
        { "Wah.gp5", 1, "Track 1", 2, 120, 9, 6, 1, 6, 1 },
        { "bends.gpx", 1, "Track 1", 2, 120, 3, 3, 3, 3, 10 },
        { "chord_without_notes.gp5", 1, "Track 1", 1, 120, 1, 6, 0, 6, 0 },
        { "file-system-compressed.gpx", 1, "Steel Guitar", 1, 120, 0, 0, 0, 0, 0 },
        { "notes.gpx", 1, "Track 1", 1, 120, 28, 6, 1, 6, 4 },
        { "repeat-close-alternate-endings.gpx", 1, "Steel Guitar", 5, 120, 5, 6, 1, 6, 1 },
        { "serenade.gpx", 4, "Lead", 78, 94, 2474, 2, 3, 3, 7 },
        { "slides.gpx", 1, "Track 1", 2, 120, 10, 2, 1, 2, 4 },
    };

    for (auto& facts : table)
    {
        SCOPED_TRACE (facts.name);
        auto song = readAny (file (facts.name));
        ASSERT_NE (song, nullptr);
        // This has to stop the test instead of just reporting, because mainTrack below indexes
        // into the tracks. Like the null check before it, a failure here ends the whole loop, so
        // the files after this one are not tried.
        ASSERT_EQ ((int) song->tracks.size(), facts.tracks);
        EXPECT_EQ ((int) song->measureHeaders.size(), facts.measures);
        EXPECT_EQ (song->tempo, facts.tempo);
        if (facts.notes >= 0)
            EXPECT_EQ (countNotes (*song), facts.notes);

        const auto& track = mainTrack (*song);
        EXPECT_EQ (KVTabSong::shownText (track.name), facts.trackName);
        // Measures and headers are parallel lists: code that walks a track by header index relies
        // on every track having one measure for each header, including the tracks not otherwise
        // examined here.
        for (auto& t : song->tracks)
            EXPECT_EQ (t.measures.size(), song->measureHeaders.size());

        const auto notes = firstVoiceNotes (track);
        // front() and back() are undefined on an empty vector, and files such as Key.gp4 hold no
        // notes at all.
        if (! notes.empty())
        {
            EXPECT_EQ (notes.front()->string, facts.firstString);
            EXPECT_EQ (notes.front()->value, facts.firstFret);
            EXPECT_EQ (notes.back()->string, facts.lastString);
            EXPECT_EQ (notes.back()->value, facts.lastFret);
        }
    }
}

TEST (TabReader, GuitarProFilesAreReadToTheirEnd)
{
    // The readers stop where the data stops: a misread field would leave
    // bytes behind or run past the end. Some writers add four zero bytes.
    auto dir = TestFolders::getTestDataDir().getChildFile ("guitarpro");
    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.gp[345]"))
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        KVTabInput in;
        ASSERT_TRUE (in.openFile (f));
        KVTabSong song;
        // Called directly, not through readAny, because the input object must still be at hand
        // afterwards to tell how many bytes were left.
        KVTabFileLoader::readGuitarPro (in, song, false);
        EXPECT_TRUE (in.getRemaining() == 0 || in.getRemaining() == 4);
    }
}

// Compares the beat starts and frets of three songs that exist as .gp3, .gp4 and .gp5, so a tick
// or fret that one reader computes differently shows up without any expected values written here.
TEST (TabReader, TheSameSongReadsAlikeInEveryFormat)
{
    for (auto* base : { "Chords", "Measure_Header", "Effects" })
    {
        SCOPED_TRACE (base);
        std::vector<std::vector<std::pair<int, int>>> sequences;
        for (auto* ext : { ".gp3", ".gp4", ".gp5" })
        {
            auto song = readAny (file ((std::string (base) + ext).c_str()));
            ASSERT_NE (song, nullptr);
            // Each entry is a beat's start tick and the fret of its last first-voice note; beats
            // where that voice rests are passed over. Since a chord contributes one note, a
            // different total, such as the 45 notes of Effects.gp3 against 46 in the other two,
            // does not by itself fail the comparison.
            std::vector<std::pair<int, int>> seq;
            for (auto& m : song->tracks[0].measures)
                for (auto& b : m.beats)
                    if (! b.voices[0].notes.empty())
                        seq.push_back ({ b.start, b.voices[0].notes.back().value });
            sequences.push_back (seq);
        }
        // Two comparisons suffice for three formats: if the first equals the second and the second
        // the third, all agree. The null check in the loop guarantees that all three sequences
        // exist by now.
        EXPECT_EQ (sequences[0], sequences[1]);
        EXPECT_EQ (sequences[1], sequences[2]);
    }
}

TEST (TabReader, GpxBendsCarryTheirAmountAndKind)
{
    // A score document's bend is a curve only; the note also gets what the
    // other readers read beside the curve: how far it bends (100 a whole
    // tone, so the staff writes "Full" or a fraction) and what kind of bend
    // it is (1 a bend, 5 a pre-bend let down part of the way).
    auto song = readAny (file ("bends.gpx"));
    ASSERT_NE (song, nullptr);
    std::vector<std::tuple<int, int, int, int>> found;   // measure, beat, type, amount
    const auto& track = mainTrack (*song);
    for (size_t m = 0; m < track.measures.size(); ++m)
        for (size_t b = 0; b < track.measures[m].beats.size(); ++b)
            for (const auto& n : track.measures[m].beats[b].voices[0].notes)
                if (n.effect.bend)
                    found.emplace_back ((int) m, (int) b, n.effect.bendType, n.effect.bendValue);
    const std::vector<std::tuple<int, int, int, int>> expected {
        { 0, 0, 1, 100 },   // up a whole tone
        { 0, 1, 1, 100 },
        { 1, 0, 5, 300 },   // held three tones up, let down to one and a half
    };
    // Comparing the whole list also fails on a bend found where none is expected, and on bends
    // found in another order.
    EXPECT_EQ (found, expected);
}

// The loop checks what all three Effects files share; the part after it checks further details in
// the Guitar Pro 5 file alone.
TEST (TabReader, EffectsAreReadWhereTheFilesPutThem)
{
    for (auto* name : { "Effects.gp3", "Effects.gp4", "Effects.gp5" })
    {
        SCOPED_TRACE (name);
        auto song = readAny (file (name));
        ASSERT_NE (song, nullptr);
        auto& m = song->tracks[0].measures;
        // Picks the last note of the beat's first voice, which must not be empty. It holds the
        // measures by reference, so it can be used only while this song is alive.
        auto note = [&m] (int measure, int beat) -> const KVTabNote& { return m[(size_t) measure].beats[(size_t) beat].voices[0].notes.back(); };

        EXPECT_TRUE (note (0, 0).effect.deadNote);
        EXPECT_TRUE (note (0, 1).effect.grace);
        EXPECT_EQ (note (0, 1).effect.graceFret, 3);
        EXPECT_TRUE (note (0, 2).effect.ghostNote);
        EXPECT_TRUE (note (1, 0).effect.letRing);
        EXPECT_TRUE (note (1, 1).effect.harmonic);
        EXPECT_EQ (note (1, 1).effect.harmonicType, 0);
        EXPECT_EQ (note (1, 2).effect.harmonicType, 1);
        EXPECT_TRUE (note (1, 3).effect.hammer);
        EXPECT_TRUE (note (2, 0).effect.bend);
        EXPECT_EQ (note (2, 0).effect.bendPoints.size(), 3u);
        EXPECT_TRUE (m[2].beats[1].effect.tremoloBar);   // the Guitar Pro 3 bar holds its depth only
        // Stops here if the count is wrong, since the next line reads the middle point by its
        // index.
        ASSERT_EQ (m[2].beats[1].effect.tremoloBarPoints.size(), 3u);
        EXPECT_EQ (m[2].beats[1].effect.tremoloBarPoints[1].value, -4);   // a dip of a whole tone
        EXPECT_TRUE (note (2, 2).effect.slide);
        EXPECT_TRUE (m[5].beats[3].effect.tapping);
        EXPECT_TRUE (m[6].beats[0].effect.slapping);
        EXPECT_TRUE (m[6].beats[1].effect.popping);
        EXPECT_TRUE (m[6].beats[2].effect.fadeIn);
        EXPECT_EQ (KVTabSong::shownText (m[7].beats[1].text), "loltext");
        EXPECT_EQ (note (6, 1).value, 25);   // frets above 24 occur on ordinary guitar tracks
        // Index 13 is the last of the file's 14 measures. The signature is read through the
        // measure's own header here, not through the song's measureHeaders.
        EXPECT_EQ (m[13].header.timeSignature.numerator, 7);
        EXPECT_EQ (m[13].header.timeSignature.denominator.value, 8);
    }

    // The last round of the loop above loads this same file and ends the test if that fails.
    auto gp5 = readAny (file ("Effects.gp5"));
    auto& m = gp5->tracks[0].measures;
    EXPECT_EQ (m[3].beats[0].voices[0].notes[0].effect.slideType, 4);
    EXPECT_EQ (m[3].beats[1].voices[0].notes[0].effect.slideType, 5);
    EXPECT_TRUE (m[4].beats[0].voices[0].notes.back().effect.vibrato);
    EXPECT_TRUE (m[4].beats[2].voices[0].notes[0].effect.trill);
    EXPECT_EQ (m[4].beats[3].voices[0].notes[0].effect.tremoloPickingDuration.value, 8);
    EXPECT_TRUE (m[5].beats[1].voices[0].notes[0].effect.palmMute);
    EXPECT_TRUE (m[5].beats[2].voices[0].notes[0].effect.staccato);
    // Vibrato is recorded twice, on the note (checked above for this same beat) and as a flag on
    // the beat, and the two have to agree.
    EXPECT_TRUE (m[4].beats[0].hasVibrato);
}

TEST (TabReader, MeasureHeadersCarryTimeSignaturesMarkersAndRepeats)
{
    auto song = readAny (file ("Measure_Header.gp5"));
    ASSERT_NE (song, nullptr);
    auto& h = song->measureHeaders;
    EXPECT_EQ (h[1].timeSignature.numerator, 3);
    // The first measure starts at tick 960, not at 0. Its four quarters take 4 * 960 = 3840 ticks,
    // so the second starts at 4800; that one is in 3/4 and adds 2880, so the third starts at 7680.
    EXPECT_EQ (h[1].start, 960 + 4 * 960);
    EXPECT_EQ (h[2].start, 960 + 7 * 960);
    EXPECT_EQ (KVTabSong::shownText (h[1].marker), "Marker");
    EXPECT_EQ (h[0].repeatClose, 1);
    // Endings are a bit mask with one bit for each ending, the lowest bit for the first: 4 is the
    // third ending alone, and the 5 further down is 1 + 4.
    EXPECT_EQ (h[1].repeatAlternative, 4);

    auto repeat = readAny (file ("Repeat.gp5"));
    ASSERT_NE (repeat, nullptr);
    EXPECT_TRUE (repeat->measureHeaders[0].repeatOpen);
    EXPECT_EQ (repeat->measureHeaders[1].repeatClose, 1);
    EXPECT_EQ (repeat->measureHeaders[7].repeatClose, 3);
    // One header can close a repeat and open the next, so the two fields are independent of each
    // other.
    EXPECT_TRUE (repeat->measureHeaders[7].repeatOpen);

    auto gpx = readAny (file ("repeat-close-alternate-endings.gpx"));
    ASSERT_NE (gpx, nullptr);
    auto& g = gpx->measureHeaders;
    EXPECT_TRUE (g[0].repeatOpen);
    EXPECT_EQ (g[1].repeatAlternative, 5);   // endings 1 and 3
    EXPECT_EQ (g[2].repeatAlternative, 2);
    EXPECT_EQ (g[3].repeatClose, 3);
    // The three measures before this one last three quarters together. Starts follow the written
    // order, and repeats do not move them.
    EXPECT_EQ (g[3].start, 960 + 3 * 960);
}

TEST (TabReader, DurationsDotsAndTupletsGiveTheirTicks)
{
    auto song = readAny (file ("Duration.gp3"));
    ASSERT_NE (song, nullptr);
    auto& m = song->tracks[0].measures;
    EXPECT_EQ (m[1].beats[2].voices[0].duration.value, 8);
    EXPECT_TRUE (m[3].beats[0].voices[0].duration.dotted);
    // Lengths are measured as the distance between neighbouring beats: a dotted quarter is 960 +
    // 480 = 1440 ticks.
    EXPECT_EQ (m[3].beats[1].start - m[3].beats[0].start, 1440);
    EXPECT_EQ (m[4].beats[0].voices[0].duration.enters, 3);
    // A triplet quarter is 960 * 2 / 3 = 640 ticks.
    EXPECT_EQ (m[4].beats[1].start - m[4].beats[0].start, 640);
    // Here 480 * 8 / 13 comes to 295.38, and ticks are whole numbers, so 295 is what remains.
    EXPECT_EQ (m[5].beats[1].start - m[5].beats[0].start, 295);   // thirteen sixteenths in the time of eight
    EXPECT_FALSE (m[4].tupletGroups.empty());
}

TEST (TabReader, SecondVoicesAndTiesAreKept)
{
    auto song = readAny (file ("Voices.gp5"));
    ASSERT_NE (song, nullptr);
    auto& m0 = song->tracks[0].measures[0];
    // Both voices live in the same beat, so voice 1 is found beside voice 0 and not in a beat of
    // its own.
    EXPECT_EQ (m0.beats[0].voices[1].notes.size(), 1u);
    EXPECT_EQ (m0.beats[0].voices[1].notes[0].value, 5);

    auto tie = readAny (file ("Tie.gp5"));
    ASSERT_NE (tie, nullptr);
    // A tie is linked from both ends: the later note stores the measure and beat index of the note
    // it continues, and that earlier note is marked as an origin. Anything that moves or removes
    // beats has to keep both in step.
    auto& n = tie->tracks[0].measures[0].beats[2].voices[0].notes[0];
    EXPECT_TRUE (n.tied);
    EXPECT_EQ (n.value, 2);   // the tied note takes the fret of the note it continues
    EXPECT_EQ (n.tiedMeasure, 0);
    EXPECT_EQ (n.tiedBeat, 1);
    EXPECT_TRUE (tie->tracks[0].measures[0].beats[1].voices[0].notes[0].tieOrigin);
}

TEST (TabReader, TuningsAndDrumTracksAreRecognised)
{
    auto funky = readAny (file ("001_Funky_Guy.gp5"));
    ASSERT_NE (funky, nullptr);
    EXPECT_EQ (funky->tracks[0].strings.size(), 5u);
    // Strings are stored from the highest to the lowest as MIDI note numbers, so entry 0 is string
    // 1.
    EXPECT_EQ (funky->tracks[0].strings[0].value, 43);
    EXPECT_TRUE (funky->tracks[1].percussion);
    // Neither the five-string bass nor the drum track counts as playable, and -1 reports that no
    // track does.
    EXPECT_EQ (KVTabFileLoader::findPlayableTrack (*funky), -1);

    auto serenade = readAny (file ("serenade.gpx"));
    ASSERT_NE (serenade, nullptr);
    // Standard tuning is 64, 59, 55, 50, 45, 40, and each string here is two semitones lower.
    const int expected[] = { 62, 57, 53, 48, 43, 38 };   // a whole step down
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (serenade->tracks[0].strings[(size_t) i].value, expected[i]);
    EXPECT_EQ (serenade->tracks[2].strings.size(), 4u);
    EXPECT_EQ (KVTabSong::shownText (serenade->title), "Serenade to a Dream");
}

TEST (TabReader, KeyboardPartsReadTheirPitchesOntoTheGuitarsStrings)
{
    // The same notes written for a guitar and as a keyboard part: the
    // keyboard part sounds the same pitches, fingered on standard strings.
    auto guitar = readAny (file ("notes.gpx"));
    ASSERT_NE (guitar, nullptr);
    const auto& written = guitar->tracks[0];
    // Turns fingerings into sounding pitches, so two tracks can be compared even if they use
    // different strings: fret 1 on an open string of 40 gives 41. A note with a negative fret has
    // no pitch and becomes -1, which keeps its place in the list so that later notes still line
    // up.
    auto pitchesOf = [] (const KVTabTrack& track)
    {
        std::vector<int> pitches;
        for (auto& m : track.measures)
            for (auto& b : m.beats)
                for (auto& n : b.voices[0].notes)
                    pitches.push_back (n.value < 0 ? -1 : track.strings[(size_t) n.string - 1].value + n.value);
        return pitches;
    };
    // Two empty lists would compare equal, so the comparison below means something only if the
    // guitar part has notes.
    ASSERT_FALSE (pitchesOf (written).empty());

    // The pitch of a keyboard note can be written in two forms, and both must lead to the same
    // fingering limits and pitches.
    for (auto form : { PitchForm::midi, PitchForm::octaveAndTone })
    {
        auto keys = readAsKeyboardPart (file ("notes.gpx"), 0, form);
        ASSERT_EQ (keys.tracks.size(), 1u);
        const auto& track = keys.tracks[0];
        EXPECT_TRUE (track.pitched);
        EXPECT_EQ (pitchesOf (track), pitchesOf (written));
        EXPECT_EQ (track.strings.size(), 6u);
        EXPECT_EQ (track.outOfRangeNotes, 0);
        // A null answer means the track can be played; otherwise the answer is the text of the
        // reason.
        EXPECT_EQ (KVTabFileLoader::whyUnplayable (track), nullptr);
        for (auto& m : track.measures)
            for (auto& b : m.beats)
                for (auto& n : b.voices[0].notes)
                    EXPECT_LE (n.value, 22);
    }

    // An octave down, the part lies below the lowest string: refused, with the reason.
    auto low = readAsKeyboardPart (file ("notes.gpx"), -12, PitchForm::midi);
    ASSERT_EQ (low.tracks.size(), 1u);
    EXPECT_EQ (low.tracks[0].outOfRangeNotes, (int) pitchesOf (written).size()) << "every note lies below";
    ASSERT_NE (KVTabFileLoader::whyUnplayable (low.tracks[0]), nullptr);
    // Looks only for the word "range", so the rest of the message may be reworded freely. indexOf
    // gives -1 when the word is absent.
    EXPECT_NE (juce::String (KVTabFileLoader::whyUnplayable (low.tracks[0])).indexOf ("range"), -1);
}

TEST (TabReader, LegacyEightBitTextsAreReadAsWindows1252)
{
    GP3Options o;
    // In Windows-1252 these bytes are an e with acute accent, the euro sign and an opening double
    // quote. 0xE9 followed by a space is not valid UTF-8, which is what makes the reader take the
    // text as eight-bit.
    o.title = "Caf\xe9 \x80 \x93";
    auto song = KVTabFileLoader::readData (makeGP3 (o), "x.gp3", false);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (KVTabSong::shownText (song->title), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c")));

    // Read as Windows-1252, these two last bytes would come out as two separate characters, so the
    // UTF-8 check has to come first.
    o.title = "Caf\xc3\xa9";   // valid UTF-8 stays UTF-8
    song = KVTabFileLoader::readData (makeGP3 (o), "x.gp3", false);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (KVTabSong::shownText (song->title), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
}

TEST (TabReader, VersionHeadersChooseTheirReader)
{
    struct Case { const char* header; KVTabFileLoader::Format format; const char* version; };
    // The leading 0x18 is the length of the version text, 24 characters. The literal is split
    // after it because F is a hexadecimal digit and would otherwise be taken into the escape. The
    // third column is the version the loader settles on, which can be shorter than the file's
    // text: v4.06 gives v4.0 and v5.2x gives v5, while L4.06 is kept whole.
    const Case cases[] = {
        { "\x18" "FICHIER GUITAR PRO v3.00", KVTabFileLoader::Format::gp3, "FICHIER GUITAR PRO v3.00" },
        { "\x18" "FICHIER GUITAR PRO v4.06", KVTabFileLoader::Format::gp4, "FICHIER GUITAR PRO v4.0" },
        { "\x18" "FICHIER GUITAR PRO L4.06", KVTabFileLoader::Format::gp4, "FICHIER GUITAR PRO L4.06" },
        { "\x18" "FICHIER GUITAR PRO v5.10", KVTabFileLoader::Format::gp5, "FICHIER GUITAR PRO v5.10" },
        { "\x18" "FICHIER GUITAR PRO v5.2x", KVTabFileLoader::Format::gp5, "FICHIER GUITAR PRO v5" },
        { "\x18" "FICHIER GUITAR PRO v6.00", KVTabFileLoader::Format::none, "" },
        { "BCFZ", KVTabFileLoader::Format::none, "" },
    };
    for (auto& c : cases)
    {
        // Fresh for each case, so the rows without a format also show that the version stays
        // empty.
        juce::String version;
        EXPECT_EQ (KVTabFileLoader::chooseFormat (c.header, version), c.format) << c.header;
        EXPECT_EQ (version, c.version);
    }
}

TEST (TabReader, UntitledSongsAreNamedAfterTheirFile)
{
    GP3Options o;
    o.title = "";
    // Only the folders and the last extension are dropped; the earlier dot belongs to the name.
    auto song = KVTabFileLoader::readData (makeGP3 (o), "/a/b/My Song.v2.gp3", false);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (KVTabSong::shownText (song->title), "My Song.v2");
}

TEST (TabReader, HarmonicsReadAlikeInGuitarPro4And5)
{
    auto gp4 = readAny (file ("Harmonics.gp4"));
    auto gp5 = readAny (file ("Harmonics.gp5"));
    ASSERT_NE (gp4, nullptr);
    ASSERT_NE (gp5, nullptr);
    // Both arrays are indexed by beat and hold for both files: beat 0 has type 2 with data 0, beat
    // 2 has type 1 with data 5.
    const int types[] = { 2, 1, 1, 1 };
    const int data[] = { 0, 12, 5, 7 };
    for (auto* song : { gp4.get(), gp5.get() })
        for (int b = 0; b < 4; ++b)
        {
            const auto& e = song->tracks[0].measures[0].beats[(size_t) b].voices[0].notes[0].effect;
            EXPECT_TRUE (e.harmonic);
            EXPECT_EQ (e.harmonicType, types[b]) << b;
            EXPECT_EQ (e.harmonicData, data[b]) << b;
        }
}

TEST (TabReader, GP5HarmonicDataBecomesAnInterval)
{
    // The same first value gives 7 or 12 depending on the second argument, so the result cannot be
    // looked up from the first value alone.
    EXPECT_EQ (KVGP5Reader::adjustHarmonicData (102, 3, 1), 7);
    EXPECT_EQ (KVGP5Reader::adjustHarmonicData (102, 4, 1), 12);
    EXPECT_EQ (KVGP5Reader::adjustHarmonicData (250, 4, 1), 5);
    EXPECT_EQ (KVGP5Reader::adjustHarmonicData (12, 4, 1), 12);
    EXPECT_EQ (KVGP5Reader::adjustHarmonicData (150, 4, 9), 12);
}

TEST (TabReader, SummaryNamesTracksTuningsAndTimeSignatures)
{
    auto song = KVTabFileLoader::readFile (file ("Measure_Header.gp5"), false);
    ASSERT_NE (song, nullptr);
    // Parsing the text back checks that it is valid JSON as well as what it says. A missing key
    // reads as an empty value, so it fails the comparison below instead of crashing.
    const auto parsed = juce::JSON::parse (KVTabSummary::toJson (*song));
    EXPECT_EQ (parsed["title"].toString(), "Measure_Header");
    EXPECT_EQ ((int) parsed["tempo"], 120);
    const auto& track = parsed["tracks"][0];
    EXPECT_EQ (track["name"].toString(), "Track 1");
    EXPECT_EQ ((int) track["strings"], 6);
    // The tuning keeps the order of the track's strings, so the last of the six entries is the low
    // E, MIDI note 40.
    EXPECT_EQ ((int) track["tuning"][5], 40);
    EXPECT_EQ ((int) track["measures"], 3);
    EXPECT_EQ ((int) track["notes"], 5);
    EXPECT_EQ (track["timeSignatures"][1].toString(), "3/4");
}

TEST (TabReader, GP3HeadersInheritSignaturesAndCountEndings)
{
    // 3/8 with a repeat start; then a closing first-and-second ending with a
    // key of three flats; then an ending 1 that was used already.
    const std::vector<std::vector<uint8_t>> headers { { 0x07, 3, 8 }, { 0x58, 1, 2, (uint8_t) -3, 0 }, { 0x10, 1 } };
    const std::vector<uint8_t> rest { 0x40, 0x00, 0x00, 0x00 };   // status byte, duration, no strings
    // Each header opens with a flag byte, and only the fields whose bits are set follow it. 0x07
    // brings a numerator, a denominator and the repeat start, which has no byte of its own; 0x58
    // brings the close count 1, the ending number 2 and the key -3, 0. Each measure then holds one
    // beat without notes.
    auto data = makeGP3Raw (headers, 0, { { 1, rest }, { 1, rest }, { 1, rest } });
    KVTabInput in (data);
    KVTabSong song;
    KVTabFileLoader::readGuitarPro (in, song, false);
    EXPECT_EQ (in.getRemaining(), 0u);

    auto& h = song.measureHeaders;
    EXPECT_TRUE (h[0].repeatOpen);
    EXPECT_EQ (h[1].timeSignature.numerator, 3);
    EXPECT_EQ (h[1].timeSignature.denominator.value, 8);
    // Without a signature of its own, the second header takes 3/8 from the first. An eighth is 480
    // ticks, so the first measure lasts 1440 and this one starts at 2400.
    EXPECT_EQ (h[1].start, 960 + 3 * 480);
    EXPECT_EQ (h[1].repeatClose, 1);
    // The file stores a number, not a mask: 2 stands for endings 1 and 2, which sets the two
    // lowest bits.
    EXPECT_EQ (h[1].repeatAlternative, 0b11);
    EXPECT_EQ (h[1].keySignature, 10);
    EXPECT_EQ (h[2].keySignature, 10);   // kept from the previous header
    // Ending 1 was already given to the measure before, so nothing is left for this one to add.
    EXPECT_EQ (h[2].repeatAlternative, 0);
}

TEST (TabReader, GP3FretLimitsAndTiesWithoutOrigin)
{
    // Builds a quarter-note beat: no beat flags, duration 0, string mask 0x40 for string 1, then
    // the note's flags and its own bytes. In those bytes the first is 1 for a struck note or 2 for
    // a tied one, and the second is the fret.
    auto beatWithNote = [] (int noteFlags, std::vector<uint8_t> noteData) {
        std::vector<uint8_t> b { 0x00, 0x00, 0x40, (uint8_t) noteFlags };
        b.insert (b.end(), noteData.begin(), noteData.end());
        return b;
    };
    const std::vector<std::vector<uint8_t>> header { { 0x03, 4, 4 } };
    struct Case { int trackFlags; std::vector<uint8_t> beat; bool loads; int fret; };
    // The rows step across the limits: 99 is kept as written, 101 and -2 make the whole file fail
    // to load. In the last row the stored fret 9 is not used, because a tied note takes its fret
    // from an earlier note and there is none. The fret column has no meaning where loading fails.
    const Case cases[] = {
        { 0, beatWithNote (0x20, { 1, 99 }), true, 99 },
        { 1, beatWithNote (0x20, { 1, 100 }), true, 0 },      // fret 100 is kept as 0
        { 0, beatWithNote (0x20, { 1, 101 }), false, 0 },
        { 0, beatWithNote (0x20, { 1, (uint8_t) -2 }), false, 0 },
        { 0, beatWithNote (0x20, { 2, 9 }), true, 0 },        // tied, with no earlier note on the string
    };
    for (auto& c : cases)
    {
        KVTabInput in (makeGP3Raw (header, c.trackFlags, { { 1, c.beat } }));
        KVTabSong song;
        bool loaded = true;
        // The reader refuses a file by throwing a text, so only that type counts as a refusal
        // here; an exception of another type would leave the test as an error.
        try
        {
            KVTabFileLoader::readGuitarPro (in, song, false);
        }
        catch (const char*)
        {
            loaded = false;
        }
        ASSERT_EQ (loaded, c.loads);
        if (! loaded)
            continue;
        const auto& note = song.tracks[0].measures[0].beats[0].voices[0].notes[0];
        EXPECT_EQ (note.value, c.fret);
        // -1 marks a tie that found no note to continue, so it must be checked before the value is
        // used as a measure index.
        if (note.tied)
            EXPECT_EQ (note.tiedMeasure, -1);
    }
}

TEST (TabReader, TheSecondVoicesStrokeLeavesTheFirstVoicesAlone)
{
    // Voices.gp5, measure 3: the fourth beat strums down in the first voice
    // and up in the second; the first voice's chord is strummed down.
    auto song = readAny (file ("Voices.gp5"));
    ASSERT_NE (song, nullptr);
    const auto& beats = song->tracks[0].measures[2].beats;
    ASSERT_GE (beats.size(), 4u);
    EXPECT_EQ (beats[1].effect.strokeDirection, 2);
    // The stroke belongs to the beat, which both voices share, so the second voice's upstroke
    // could overwrite the first's. 2 is a downstroke.
    EXPECT_EQ (beats[3].effect.strokeDirection, 2);
    EXPECT_EQ (beats[3].voices[0].notes.size(), 3u);
    EXPECT_EQ (beats[3].voices[1].notes.size(), 3u);
}

TEST (TabReader, SlidesReadAlikeInEveryFormat)
{
    // The same two bars of slides in all three files: a legato slide and a
    // shift slide, then slides in from below and from above and out
    // downwards and upwards, on the beats given.
    struct Slide
    {
        int measure, beat, type;
    };
    // Each row is measure, beat and the slide type expected there, in the order told above: 1 is
    // the legato slide, 0 the shift slide, 4 and 5 come in from below and above, 2 and 3 go out
    // downwards and upwards.
    const std::vector<Slide> slides { { 0, 0, 1 }, { 0, 2, 0 }, { 1, 0, 4 }, { 1, 1, 5 }, { 1, 2, 2 }, { 1, 3, 3 } };
    for (auto* name : { "Slides.gp4", "Slides.gp5", "slides.gpx" })
    {
        SCOPED_TRACE (name);
        auto song = readAny (file (name));
        ASSERT_NE (song, nullptr);
        for (auto& s : slides)
        {
            const auto& beat = song->tracks[0].measures[(size_t) s.measure].beats[(size_t) s.beat];
            // With no notes the loop below would check nothing and pass, so an empty beat must
            // fail here.
            ASSERT_FALSE (beat.voices[0].notes.empty());
            for (auto& n : beat.voices[0].notes)
                EXPECT_EQ (n.effect.slideType, s.type) << "measure " << s.measure << " beat " << s.beat;
        }
    }
}
