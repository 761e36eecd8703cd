#pragma once

#include "tab/KVGPXReader.h"
#include "tab/KVTabFileLoader.h"
#include "support/TestFolders.h"
#include "../../tools/kgrt-make-welcome-tab/WelcomeTab.h"

#include <cstdint>
#include <vector>

/** Real Guitar Pro files of the shared test data, and small files built in memory. */
namespace TabTestFiles
{
inline juce::File file (const char* name)
{
    return TestFolders::getTestDataDir().getChildFile ("guitarpro").getChildFile (name);
}

inline std::vector<uint8_t> bytesOf (const juce::File& f)
{
    KVTabInput in;
    in.openFile (f);
    return in.getData();
}

/** Reads a file into a song without the loader's track choice; null on failure. */
inline std::unique_ptr<KVTabSong> readAny (const juce::File& f)
{
    KVTabInput in;
    if (! in.openFile (f))
        return nullptr;
    auto song = std::make_unique<KVTabSong>();
    try
    {
        KVTabFileLoader::readSong (in, f.getFileName(), *song, false);
    }
    catch (const char*)
    {
        return nullptr;
    }
    return song;
}

/** Little-endian writer for hand-made Guitar Pro 3 files. */
struct Writer
{
    std::vector<uint8_t> bytes;

    Writer& u8 (int v) { bytes.push_back ((uint8_t) v); return *this; }
    Writer& i32 (int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((uint8_t) ((uint32_t) v >> (8 * i)));
        return *this;
    }
    Writer& raw (const std::string& s) { bytes.insert (bytes.end(), s.begin(), s.end()); return *this; }
    /** A text block: int32 length, the length byte, the text. */
    Writer& text (const std::string& s) { i32 ((int) s.size() + 1).u8 ((int) s.size()); return raw (s); }
    /** The 31-byte version header. */
    Writer& header (const std::string& version)
    {
        u8 ((int) version.size()).raw (version);
        for (size_t i = version.size(); i < 30; ++i)
            u8 (0);
        return *this;
    }
};

/** Options of a minimal Guitar Pro 3 song: one track, one measure. */
struct GP3Options
{
    std::string title = "Song";
    int measureCount = 1;
    int trackCount = 1;
    int beatCount = 1;
    int durationByte = 0;   // quarter note
    int fret = 5;
    int stringCount = 6;
};

/** A track of a hand-made Guitar Pro 3 file: its flags (0x01 percussion,
    0x02 12 strings) and its open strings, highest first. */
struct GP3Track
{
    int flags = 0;
    std::vector<int> tuning { 64, 59, 55, 50, 45, 40 };
};

/** Builds a Guitar Pro 3 file from raw measure-header bytes, its tracks and,
    per measure, each track's beat count and raw beat bytes. */
inline std::vector<uint8_t> makeGP3Tracks (const std::vector<std::vector<uint8_t>>& headers, const std::vector<GP3Track>& tracks,
                                           const std::vector<std::vector<std::pair<int, std::vector<uint8_t>>>>& measures)
{
    Writer w;
    w.header ("FICHIER GUITAR PRO v3.00");
    for (int i = 0; i < 8; ++i)
        w.text (i == 0 ? "Raw" : "");
    w.i32 (0).u8 (0).i32 (120).i32 (0);
    for (int c = 0; c < 64; ++c)
        w.i32 (25).u8 (100).u8 (64).u8 (0).u8 (0).u8 (0).u8 (0).u8 (0).u8 (0);
    w.i32 ((int) headers.size()).i32 ((int) tracks.size());
    for (auto& h : headers)
        w.bytes.insert (w.bytes.end(), h.begin(), h.end());
    for (auto& t : tracks)
    {
        w.u8 (t.flags);
        w.u8 (5).raw ("Track");
        for (int i = 5; i < 40; ++i)
            w.u8 (0);
        w.i32 ((int) t.tuning.size());
        for (size_t i = 0; i < 7; ++i)
            w.i32 (i < t.tuning.size() ? t.tuning[i] : -1);
        w.i32 (1).i32 (1).i32 (2).i32 (24).i32 (0);
        w.u8 (255).u8 (0).u8 (0).u8 (0);
    }
    for (auto& m : measures)
        for (auto& perTrack : m)
        {
            w.i32 (perTrack.first);
            w.bytes.insert (w.bytes.end(), perTrack.second.begin(), perTrack.second.end());
        }
    return w.bytes;
}

/** Builds a Guitar Pro 3 file from raw measure-header bytes and, per measure,
    raw beat bytes (after the beat count) of one six-string track. */
inline std::vector<uint8_t> makeGP3Raw (const std::vector<std::vector<uint8_t>>& headers, int trackFlags,
                                        const std::vector<std::pair<int, std::vector<uint8_t>>>& measures)
{
    std::vector<std::vector<std::pair<int, std::vector<uint8_t>>>> perMeasure;
    for (auto& m : measures)
        perMeasure.push_back ({ m });
    return makeGP3Tracks (headers, { GP3Track { trackFlags } }, perMeasure);
}

/** Builds a Guitar Pro 3 file of one 4/4 measure whose beats each hold one note on string 1. */
inline std::vector<uint8_t> makeGP3 (const GP3Options& o = {})
{
    Writer w;
    w.header ("FICHIER GUITAR PRO v3.00");
    w.text (o.title);
    for (int i = 0; i < 7; ++i)
        w.text ("");
    w.i32 (0);          // notices
    w.u8 (0);           // triplet feel
    w.i32 (120);        // tempo
    w.i32 (0);          // key
    for (int c = 0; c < 64; ++c)
        w.i32 (25).u8 (100).u8 (64).u8 (0).u8 (0).u8 (0).u8 (0).u8 (0).u8 (0);
    w.i32 (o.measureCount).i32 (o.trackCount);
    w.u8 (0x03).u8 (4).u8 (4);              // first header: 4/4
    w.u8 (0);                               // track flags
    w.u8 (7).raw ("Guitar 1");
    for (int i = 8; i < 40; ++i)
        w.u8 (0);
    w.i32 (o.stringCount);
    for (int p : { 64, 59, 55, 50, 45, 40, -1 })
        w.i32 (p);
    w.i32 (1).i32 (1).i32 (2).i32 (24).i32 (0);
    w.u8 (255).u8 (0).u8 (0).u8 (0);        // colour
    w.i32 (o.beatCount);
    for (int b = 0; b < o.beatCount && b < 600; ++b)
    {
        w.u8 (0).u8 (o.durationByte);       // beat flags, duration
        w.u8 (0x40);                        // string 1
        w.u8 (0x20).u8 (1).u8 (o.fret);     // note: normal, fret
    }
    return w.bytes;
}

/** A note of a hand-made score.gpif: string from 1 (high E), fret and any
    further note properties as the document writes them. */
struct GpxNote
{
    int string = 1;
    int fret = 0;
    std::string properties;
};

struct GpxBeat
{
    int value = 4;   // 1 whole, 2 half, 4 quarter, 8 eighth, 16 sixteenth
    std::vector<GpxNote> notes;
    std::string elements;   // further beat elements as the document writes them
};

/** A GPX file of one six-string track in standard tuning, 4/4 measures of
    the given beats, at `tempo`; `pickup` marks the first measure as one;
    `automations` are further master-track automations. */
inline std::vector<uint8_t> makeGpx (const std::vector<std::vector<GpxBeat>>& measures, bool pickup = false, int tempo = 120,
                                     const std::string& automations = {})
{
    std::string masterBars, bars, voices, beats, notes;
    int beatId = 0, noteId = 0;
    for (size_t m = 0; m < measures.size(); ++m)
    {
        const auto id = std::to_string (m);
        masterBars += "<MasterBar><Time>4/4</Time><Bars>" + id + "</Bars></MasterBar>";
        bars += "<Bar id=\"" + id + "\"><Voices>" + id + " -1 -1 -1</Voices></Bar>";
        std::string beatIds;
        for (auto& beat : measures[m])
        {
            const auto b = WelcomeTab::nextId (beatId, beatIds);
            std::string noteIds;
            for (auto& n : beat.notes)
            {
                const auto nid = WelcomeTab::nextId (noteId, noteIds);
                notes += "<Note id=\"" + nid + "\"><Properties><Property name=\"String\"><String>" + std::to_string (6 - n.string)
                         + "</String></Property><Property name=\"Fret\"><Fret>" + std::to_string (n.fret) + "</Fret></Property>"
                         + n.properties + "</Properties></Note>";
            }
            beats += "<Beat id=\"" + b + "\"><Rhythm ref=\"" + std::to_string (beat.value) + "\"/>"
                     + (noteIds.empty() ? std::string() : "<Notes>" + noteIds + "</Notes>") + beat.elements + "</Beat>";
        }
        voices += "<Voice id=\"" + id + "\"><Beats>" + beatIds + "</Beats></Voice>";
    }
    std::string rhythms;
    for (int value : { 1, 2, 4, 8, 16 })
        rhythms += "<Rhythm id=\"" + std::to_string (value) + "\"><NoteValue>" + WelcomeTab::noteValueName (value) + "</NoteValue></Rhythm>";

    const std::string score = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF><Score><Title><![CDATA[Test]]></Title></Score>"
        "<MasterTrack><Tracks>0</Tracks><Automations><Automation><Type>Tempo</Type><Bar>0</Bar><Position>0</Position><Value>"
        + std::to_string (tempo) + " 2</Value></Automation>" + automations + "</Automations>" + (pickup ? "<Anacrusis/>" : "") + "</MasterTrack>"
        "<Tracks><Track id=\"0\"><Name><![CDATA[Guitar]]></Name><Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches>"
        "</Property></Properties></Track></Tracks>"
        "<MasterBars>" + masterBars + "</MasterBars><Bars>" + bars + "</Bars><Voices>" + voices + "</Voices><Beats>" + beats
        + "</Beats><Notes>" + notes + "</Notes><Rhythms>" + rhythms + "</Rhythms></GPIF>\n";
    return WelcomeTab::container ({ { "score.gpif", score } });
}

/** Writes bytes into a file of the test's own folder and returns it. */
inline juce::File writeTemp (const std::vector<uint8_t>& bytes, const char* name)
{
    auto f = TestFolders::getRoot().getChildFile (name);
    f.replaceWithData (bytes.data(), bytes.size());
    return f;
}

/** How a keyboard or voice note is written: its MIDI number, or octave and tone. */
enum class PitchForm { midi, octaveAndTone };

/** The score of a real one-track GPX file rewritten as a keyboard part: the
    track loses its tuning and every note's string and fret become the pitch
    they sound, moved by `semitones`. */
inline KVTabSong readAsKeyboardPart (const juce::File& gpx, int semitones, PitchForm form)
{
    const auto document = KVGPXReader::extractDocument (bytesOf (gpx));
    auto root = juce::parseXML (juce::String::fromUTF8 ((const char*) document.data(), (int) document.size()));
    KVTabSong song;
    if (root == nullptr)
        return song;

    std::vector<int> tuning;   // lowest string first, as the score numbers them
    auto* track = root->getChildByName ("Tracks")->getChildByName ("Track");
    track->getChildByName ("Instrument")->setAttribute ("ref", "e-pno");
    auto* trackProperties = track->getChildByName ("Properties");
    for (auto* p : trackProperties->getChildIterator())
        if (p->getStringAttribute ("name") == "Tuning")
        {
            for (auto& pitch : juce::StringArray::fromTokens (p->getChildByName ("Pitches")->getAllSubText(), " ", ""))
                tuning.push_back (pitch.getIntValue());
            trackProperties->removeChildElement (p, true);
            break;
        }

    for (auto* note : root->getChildByName ("Notes")->getChildIterator())
    {
        auto* properties = note->getChildByName ("Properties");
        int string = -1, fret = -1;
        for (auto* p : properties->getChildIterator())
        {
            if (p->getStringAttribute ("name") == "String") string = p->getAllSubText().trim().getIntValue();
            if (p->getStringAttribute ("name") == "Fret") fret = p->getAllSubText().trim().getIntValue();
        }
        properties->deleteAllChildElementsWithTagName ("Property");
        const int pitch = tuning[(size_t) string] + fret + semitones;
        auto addProperty = [properties] (const char* name, const char* field, int value)
        {
            auto* property = properties->createNewChildElement ("Property");
            property->setAttribute ("name", name);
            property->createNewChildElement (field)->addTextElement (juce::String (value));
        };
        if (form == PitchForm::midi)
            addProperty ("Midi", "Number", pitch);
        else
        {
            addProperty ("Octave", "Number", pitch / 12);
            addProperty ("Tone", "Step", pitch % 12);
        }
    }

    const auto text = root->toString();
    KVGPXReader (false).parseSong (std::vector<uint8_t> (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8()), song);
    return song;
}
}
