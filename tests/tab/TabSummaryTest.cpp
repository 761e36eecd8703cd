// The JSON summary that kgrt-tabinfo prints: exactly the fields it promises,
// texts without their stored length marks, and a note count that includes
// every voice, tied notes and grace notes.

#include "../../tools/kgrt-make-welcome-tab/WelcomeTab.h"

#include "tab/KVTabSummary.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>

using namespace TabTestFiles;

namespace
{
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (auto& p : o->getProperties())
            keys.add (p.name.toString());
    keys.sort (false);
    return keys;
}

bool hasControlCharacter (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20)
            return true;
    return false;
}

/** A GPX file of one six-string track and one 4/4 bar: a grace note
    before a quarter note, a two-note chord, and two more quarter notes. */
std::vector<uint8_t> gpxWithGraceNote()
{
    const std::string document = R"(<?xml version="1.0" encoding="utf-8"?>
<GPIF>
<Score><Title>Grace</Title><Artist>Someone</Artist></Score>
<Tracks><Track id="0"><Name>Guitar</Name>
<Properties><Property name="Tuning"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track></Tracks>
<MasterBars><MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar></MasterBars>
<Bars><Bar id="0"><Voices>0 -1 -1 -1</Voices></Bar></Bars>
<Voices><Voice id="0"><Beats>0 1 2 3 4</Beats></Voice></Voices>
<Beats>
<Beat id="0"><GraceNotes>BeforeBeat</GraceNotes><Rhythm ref="16"/><Notes>0</Notes></Beat>
<Beat id="1"><Rhythm ref="4"/><Notes>1</Notes></Beat>
<Beat id="2"><Rhythm ref="4"/><Notes>2 3</Notes></Beat>
<Beat id="3"><Rhythm ref="4"/><Notes>4</Notes></Beat>
<Beat id="4"><Rhythm ref="4"/><Notes>5</Notes></Beat>
</Beats>
<Notes>
<Note id="0"><Properties><Property name="String"><String>3</String></Property><Property name="Fret"><Fret>4</Fret></Property></Properties></Note>
<Note id="1"><Properties><Property name="String"><String>3</String></Property><Property name="Fret"><Fret>5</Fret></Property></Properties></Note>
<Note id="2"><Properties><Property name="String"><String>0</String></Property><Property name="Fret"><Fret>3</Fret></Property></Properties></Note>
<Note id="3"><Properties><Property name="String"><String>1</String></Property><Property name="Fret"><Fret>2</Fret></Property></Properties></Note>
<Note id="4"><Tie origin="true"/><Properties><Property name="String"><String>2</String></Property><Property name="Fret"><Fret>7</Fret></Property></Properties></Note>
<Note id="5"><Tie destination="true"/><Properties><Property name="String"><String>2</String></Property><Property name="Fret"><Fret>7</Fret></Property></Properties></Note>
</Notes>
<Rhythms><Rhythm id="4"><NoteValue>Quarter</NoteValue></Rhythm><Rhythm id="16"><NoteValue>16th</NoteValue></Rhythm></Rhythms>
</GPIF>
)";
    return WelcomeTab::container ({ { "score.gpif", document } });
}
}

TEST (TabSummary, HoldsExactlyTheInspectorsFields)
{
    auto song = KVTabFileLoader::readFile (file ("serenade.gpx"), false);
    ASSERT_NE (song, nullptr);
    const auto summary = KVTabSummary::describe (*song);

    EXPECT_EQ (keysOf (summary), juce::StringArray ({ "artist", "tempo", "title", "tracks" }));
    ASSERT_EQ (summary["tracks"].size(), 4);
    for (auto& track : *summary["tracks"].getArray())
    {
        EXPECT_EQ (keysOf (track), juce::StringArray ({ "measures", "name", "notes", "strings", "timeSignatures", "tuning" }));
        EXPECT_EQ (track["tuning"].size(), (int) track["strings"]);
        EXPECT_EQ (track["timeSignatures"].size(), (int) track["measures"]);
    }
    EXPECT_EQ ((int) summary["tempo"], 94);   // the first tempo; the song slows to 88 near its end

    // The printed form parses back to the same summary.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (KVTabSummary::toJson (*song))), juce::JSON::toString (summary));
}

// Per format: texts come out without the length byte Guitar Pro keeps in
// front of each (or the GPX reader's mark), and every track is counted in
// full, each grace note as a note of its own.
TEST (TabSummary, RealFilesOfEveryFormat)
{
    struct Case
    {
        const char* name;
        const char* title;
        const char* artist;
        int tempo;
        std::vector<int> notesPerTrack;
        int measures;
        const char* lastSignature;
    };
    const Case cases[] = {
        { "Chords.gp3", "Chords", "", 120, { 78 }, 8, "4/4" },
        { "Effects.gp3", "Effects", "", 120, { 46 }, 14, "7/8" },        // 45 notes, one with a grace note
        { "Effects.gp4", "Effects", "", 120, { 47 }, 14, "7/8" },
        { "Measure_Header.gp4", "Measure_Header", "", 120, { 5 }, 3, "4/4" },
        { "Demo_v5.gp5", "Demo for Guitar Pro 5", "Franck Duhamel", 165, { 761, 128, 9, 389, 638 }, 49, "4/4" },
        { "Voices.gp5", "Voices", "", 120, { 20 }, 3, "4/4" },
        { "serenade.gpx", "Serenade to a Dream", "Suidakra", 94, { 477, 1788, 125, 84 }, 78, "6/8" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto song = KVTabFileLoader::readFile (file (c.name), false);
        ASSERT_NE (song, nullptr);
        const auto summary = KVTabSummary::describe (*song);

        EXPECT_EQ (summary["title"].toString(), c.title);
        EXPECT_EQ (summary["artist"].toString(), c.artist);
        EXPECT_EQ ((int) summary["tempo"], c.tempo);
        const auto& tracks = *summary["tracks"].getArray();
        ASSERT_EQ (tracks.size(), (int) c.notesPerTrack.size());
        for (int t = 0; t < tracks.size(); ++t)
        {
            EXPECT_EQ ((int) tracks[t]["notes"], c.notesPerTrack[(size_t) t]) << t;
            EXPECT_EQ ((int) tracks[t]["measures"], c.measures) << t;
            EXPECT_EQ (tracks[t]["timeSignatures"][c.measures - 1].toString(), juce::String (c.lastSignature)) << t;
            EXPECT_FALSE (hasControlCharacter (tracks[t]["name"].toString())) << t;
        }
    }
}

TEST (TabSummary, CountsGraceAndTiedNotes)
{
    juce::String error;
    auto song = KVTabFileLoader::readData (gpxWithGraceNote(), "grace.gpx", false, &error);
    ASSERT_NE (song, nullptr) << error;
    const auto summary = KVTabSummary::describe (*song);

    EXPECT_EQ (summary["title"].toString(), "Grace");
    EXPECT_EQ (summary["artist"].toString(), "Someone");
    const auto& track = summary["tracks"][0];
    EXPECT_EQ (track["name"].toString(), "Guitar");
    EXPECT_EQ ((int) track["measures"], 1);
    EXPECT_EQ (track["timeSignatures"][0].toString(), "4/4");
    // The grace note, its main note, the two-note chord, the tie's origin and its destination.
    EXPECT_EQ ((int) track["notes"], 6);
}

TEST (TabSummary, CountsEveryVoice)
{
    KVTabSong song;
    song.tracks.resize (1);
    auto& measure = song.tracks[0].measures.emplace_back();
    auto& beat = measure.beats.emplace_back();
    beat.voices[0].notes.resize (2);
    beat.voices[1].notes.resize (3);
    beat.voices[1].notes[0].tied = true;
    EXPECT_EQ (KVTabSummary::countNotes (song.tracks[0]), 5);
}
