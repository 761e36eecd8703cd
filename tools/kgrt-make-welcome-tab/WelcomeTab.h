#pragma once

// The default tab "Welcome.gpx": a short piece for one six-string guitar in
// standard tuning, written as a "score.gpif" document inside an uncompressed
// ("BCFS") GPX container. Header-only, so that a test can build the same
// bytes and compare them with the committed file. Deterministic: the same
// source always gives the same bytes.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace WelcomeTab
{
constexpr int tempo = 100;
constexpr int measureCount = 9;

/** One beat: a note value (4 quarter, 8 eighth, ...) and the notes as
    (string from 1 = high E, fret) pairs; a strum when `stroke` is "Down" or "Up". */
struct Beat
{
    int value = 8;
    std::vector<std::pair<int, int>> notes;
    const char* stroke = nullptr;
    const char* dynamic = "MF";
};

/** A chord shape: the fret of strings 6 (low E) to 1, -1 for a string not played. */
using Shape = std::vector<int>;

inline std::vector<std::pair<int, int>> chordNotes (const Shape& shape)
{
    std::vector<std::pair<int, int>> notes;
    for (int i = 0; i < 6; ++i)
        if (shape[(size_t) i] >= 0)
            notes.push_back ({ 6 - i, shape[(size_t) i] });
    return notes;
}

/** Eight eighth notes picked through a chord, one string each. */
inline std::vector<Beat> arpeggio (const Shape& shape, const std::vector<int>& strings)
{
    std::vector<Beat> beats;
    for (int s : strings)
        beats.push_back ({ 8, { { s, shape[(size_t) (6 - s)] } }, nullptr, "MF" });
    return beats;
}

inline Beat strum (const Shape& shape, int value, const char* direction, const char* dynamic = "F")
{
    return { value, chordNotes (shape), direction, dynamic };
}

/** C, Am, F, G picked twice round as eighth-note arpeggios, then strummed F
    and G chords and a final ringing C. */
inline std::vector<std::vector<Beat>> measures()
{
    const Shape c { -1, 3, 2, 0, 1, 0 }, am { -1, 0, 2, 2, 1, 0 }, f { -1, -1, 3, 2, 1, 1 }, g { 3, 2, 0, 0, 0, 3 };
    const std::vector<int> fromFifth { 5, 4, 3, 2, 1, 2, 3, 4 };
    const std::vector<int> fromFourth { 4, 3, 2, 1, 2, 3, 4, 3 };
    const std::vector<int> fromSixth { 6, 5, 4, 3, 2, 1, 2, 3 };

    std::vector<std::vector<Beat>> song { arpeggio (c, fromFifth), arpeggio (am, fromFifth), arpeggio (f, fromFourth),
                                          arpeggio (g, fromSixth), arpeggio (c, fromFifth), arpeggio (am, fromFifth) };
    song.push_back ({ strum (f, 4, "Down"), strum (f, 8, "Down"), strum (f, 8, "Up"), strum (f, 4, "Down"), strum (f, 4, "Up") });
    song.push_back ({ strum (g, 2, "Down"), strum (g, 8, "Down"), strum (g, 8, "Up"), strum (g, 4, "Down") });
    song.push_back ({ strum (c, 1, "Down", "FF") });
    return song;
}

inline const char* noteValueName (int value)
{
    switch (value)
    {
        case 1: return "Whole";
        case 2: return "Half";
        case 4: return "Quarter";
        case 16: return "16th";
        default: return "Eighth";
    }
}

/** The next id of a kind (beats, notes), added to a space-separated list of ids. */
inline std::string nextId (int& counter, std::string& list)
{
    const auto id = std::to_string (counter++);
    list += (list.empty() ? "" : " ") + id;
    return id;
}

/** The "score.gpif" document. Bars, voices, beats, notes and rhythms are
    flat lists that refer to each other by id, as the format has them. */
inline std::string scoreDocument()
{
    const auto song = measures();
    std::string masterBars, bars, voices, beats, notes;
    int beatId = 0, noteId = 0;

    for (size_t m = 0; m < song.size(); ++m)
    {
        const auto id = std::to_string (m);
        masterBars += "<MasterBar><Key><AccidentalCount>0</AccidentalCount><Mode>Major</Mode></Key><Time>4/4</Time><Bars>"
                      + id + "</Bars></MasterBar>\n";
        bars += "<Bar id=\"" + id + "\"><Clef>G2</Clef><Voices>" + id + " -1 -1 -1</Voices></Bar>\n";

        std::string beatIds;
        for (auto& beat : song[m])
        {
            const auto b = nextId (beatId, beatIds);

            std::string noteIds;
            for (auto& n : beat.notes)
            {
                const auto nid = nextId (noteId, noteIds);
                // The document counts strings from the lowest, 0 to 5.
                notes += "<Note id=\"" + nid + "\">" + (beat.stroke == nullptr ? "<LetRing/>" : "")
                         + "<Properties><Property name=\"String\"><String>" + std::to_string (6 - n.first)
                         + "</String></Property><Property name=\"Fret\"><Fret>" + std::to_string (n.second)
                         + "</Fret></Property></Properties></Note>\n";
            }

            beats += "<Beat id=\"" + b + "\"><Dynamic>" + beat.dynamic + "</Dynamic><Rhythm ref=\"" + std::to_string (beat.value)
                     + "\"/><Notes>" + noteIds + "</Notes>";
            if (beat.stroke != nullptr)
                beats += std::string ("<Properties><Property name=\"Brush\"><Direction>") + beat.stroke
                         + "</Direction></Property></Properties>"
                           "<XProperties><XProperty id=\"687935489\"><Int>60</Int></XProperty></XProperties>";
            beats += "</Beat>\n";
        }
        voices += "<Voice id=\"" + id + "\"><Beats>" + beatIds + "</Beats></Voice>\n";
    }

    std::string rhythms;
    for (int value : { 1, 2, 4, 8, 16 })
        rhythms += "<Rhythm id=\"" + std::to_string (value) + "\"><NoteValue>" + noteValueName (value) + "</NoteValue></Rhythm>\n";

    auto text = [] (const char* tag, const char* value) { return std::string ("<") + tag + "><![CDATA[" + value + "]]></" + tag + ">"; };

    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<GPIF>\n"
           "<GPRevision>11686</GPRevision>\n"
           "<Score>" + text ("Title", "Welcome") + text ("SubTitle", "C Am F G") + text ("Artist", "Korvane") + text ("Album", "")
           + text ("Words", "") + text ("Music", "Korvane") + text ("WordsAndMusic", "") + text ("Copyright", "")
           + text ("Tabber", "Korvane") + text ("Instructions", "") + text ("Notices", "") + "</Score>\n"
           "<MasterTrack><Tracks>0</Tracks><Automations><Automation><Type>Tempo</Type><Linear>false</Linear><Bar>0</Bar>"
           "<Position>0</Position><Visible>true</Visible><Value>"
           + std::to_string (tempo) + " 2</Value></Automation></Automations></MasterTrack>\n"
           "<Tracks>\n<Track id=\"0\">" + text ("Name", "Guitar") + text ("ShortName", "E-Gt")
           + "<Color>246 74 38</Color><Instrument ref=\"e-gtr6\"/>"
           "<GeneralMidi table=\"Instrument\"><Program>27</Program><Port>0</Port><PrimaryChannel>0</PrimaryChannel>"
           "<SecondaryChannel>1</SecondaryChannel><ForeOneChannelPerString>false</ForeOneChannelPerString></GeneralMidi>"
           "<Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property>"
           "<Property name=\"CapoFret\"><Fret>0</Fret></Property></Properties></Track>\n</Tracks>\n"
           "<MasterBars>\n" + masterBars + "</MasterBars>\n"
           "<Bars>\n" + bars + "</Bars>\n"
           "<Voices>\n" + voices + "</Voices>\n"
           "<Beats>\n" + beats + "</Beats>\n"
           "<Notes>\n" + notes + "</Notes>\n"
           "<Rhythms>\n" + rhythms + "</Rhythms>\n"
           "</GPIF>\n";
}

constexpr size_t sectorSize = 4096;

/** One file of the container: its name and its bytes. */
struct Entry
{
    std::string name;
    std::string contents;
};

inline void putInt32 (std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = (uint8_t) (value >> (8 * i));
}

/** An uncompressed GPX container: the "BCFS" tag, then 4096-byte sectors.
    Sector 0 maps the sectors in use (one bit each from sector 1, clear when
    used); sector 1 is the root folder "/" (type 1), whose list in sector 2
    gives the sector of each file's entry. A file's entry (type 2) holds its
    name, its size and the list of its sectors, ended by 0; its bytes follow
    in the sectors after the entry. */
inline std::vector<uint8_t> container (const std::vector<Entry>& entries)
{
    std::vector<size_t> entrySectors;
    size_t sectorCount = 3;
    for (auto& e : entries)
    {
        entrySectors.push_back (sectorCount);
        sectorCount += 1 + (e.contents.size() + sectorSize - 1) / sectorSize;
    }

    std::vector<uint8_t> file (4 + sectorCount * sectorSize, 0);
    const std::string tag = "BCFS";
    std::copy (tag.begin(), tag.end(), file.begin());
    auto sector = [] (size_t s) { return 4 + s * sectorSize; };

    auto writeEntry = [&] (size_t at, uint32_t type, const std::string& name, size_t size, size_t firstSector, size_t count)
    {
        putInt32 (file, at, type);
        for (size_t i = 0; i < name.size() && i < 127; ++i)
            file[at + 4 + i] = (uint8_t) name[i];
        putInt32 (file, at + 136, 1);
        putInt32 (file, at + 140, (uint32_t) size);
        for (size_t i = 0; i < count; ++i)
            putInt32 (file, at + 148 + 4 * i, (uint32_t) (firstSector + i));
    };

    std::fill (file.begin() + (long) sector (0), file.begin() + (long) sector (1), (uint8_t) 0xff);
    for (size_t s = 1; s < sectorCount; ++s)
        file[sector (0) + (s - 1) / 8] &= (uint8_t) ~(1u << ((s - 1) % 8));

    writeEntry (sector (1), 1, "/", 4 * entries.size(), 2, 1);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        putInt32 (file, sector (2) + 4 * i, (uint32_t) entrySectors[i]);
        const auto& e = entries[i];
        const size_t first = entrySectors[i] + 1;
        writeEntry (sector (entrySectors[i]), 2, e.name, e.contents.size(), first, (e.contents.size() + sectorSize - 1) / sectorSize);
        std::copy (e.contents.begin(), e.contents.end(), file.begin() + (long) sector (first));
    }
    return file;
}

/** The bytes of "Welcome.gpx": the score, and the view settings that Guitar
    Pro keeps beside it for a one-track score. */
inline std::vector<uint8_t> file()
{
    const std::string misc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MISC>\n\t<TracksView>\n"
                             "\t\t<PreferredTrackCount>1</PreferredTrackCount>\n\t</TracksView>\n</MISC>\n";
    const uint8_t parts[] = { 0, 0, 0, 2, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1 };
    const uint8_t layout[] = { 0, 0, 0, 4, 0, 0, 0xff, 0xff, 0, 0, 0, 0 };
    return container ({ { "score.gpif", scoreDocument() },
                        { "misc.xml", misc },
                        { "PartConfiguration", std::string (parts, parts + sizeof (parts)) },
                        { "LayoutConfiguration", std::string (layout, layout + sizeof (layout)) } });
}
}
