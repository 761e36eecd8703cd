/*
 * Loads a tab file into a new song, from disk or from bytes in memory. The path runs from readFile
 * through readData to readSong, which picks the reader by file extension or, for anything but gpx,
 * by the text in the first 31 bytes. Readers report failure by throwing, and readData turns that
 * into a null result plus an optional error text. A loaded song can then be refused if none of its
 * tracks is playable, and an untitled one gets a title from its file name.
 */
#include "tab/KVTabFileLoader.h"

#include "tab/KVGP5Reader.h"
#include "tab/KVGPXReader.h"
#include "tab/KVTabInput.h"

namespace
{
juce::String upToLast (const juce::String& text, const char* digit)
{
    const int i = text.lastIndexOf (digit);
    return i < 0 ? text : text.substring (0, i + 1);
}

juce::String upToFirst (const juce::String& text, const char* digit)
{
    const int i = text.indexOf (digit);
    return i < 0 ? text : text.substring (0, i + 1);
}

void setError (juce::String* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}
}

// Cuts the header at chosen digits and compares the pieces with known texts, so bytes after the
// version number don't matter. The order of tests counts, with exact versions tried before the
// bare major number. For "FICHIER GUITAR PRO v3.05", t0 ends in "v3.0" and matches nothing, then
// t3 ends in "v3" and gives gp3. The matched piece, not the full header, becomes the version.
KVTabFileLoader::Format KVTabFileLoader::chooseFormat (const juce::String& header, juce::String& version)
{
    // Skips whatever precedes the text, such as a length byte.
    const int f = header.indexOfAnyOf ("Ff");
    const auto t = f < 0 ? juce::String() : header.substring (f);
    const auto t0 = upToLast (t, "0");
    const auto t6 = upToLast (t, "6");
    const auto t4 = upToFirst (t, "4");
    const auto t3 = upToFirst (t, "3");
    const auto t5 = upToFirst (t, "5");

    auto pick = [&version] (const juce::String& text, Format format) { version = text; return format; };

    if (t0 == "FICHIER GUITAR PRO v3.00") return pick (t0, Format::gp3);
    if (t3 == "FICHIER GUITAR PRO v3") return pick (t3, Format::gp3);
    if (t0 == "FICHIER GUITAR PRO v4.00" || t0 == "FICHIER GUITAR PRO v4.0") return pick (t0, Format::gp4);
    if (t6 == "FICHIER GUITAR PRO v4.06" || t6 == "FICHIER GUITAR PRO L4.06") return pick (t6, Format::gp4);
    if (t4 == "FICHIER GUITAR PRO v4") return pick (t4, Format::gp4);
    if (t0 == "FICHIER GUITAR PRO v5.00" || t0 == "FICHIER GUITAR PRO v5.10") return pick (t0, Format::gp5);
    if (t5 == "FICHIER GUITAR PRO v5") return pick (t5, Format::gp5);
    version = {};
    return Format::none;
}

// Returns null for a playable track. The first failing test supplies the reason, so a percussion
// track is reported as such even if its string count is wrong too.
const char* KVTabFileLoader::whyUnplayable (const KVTabTrack& t)
{
    if (t.percussion)
        return "a percussion track has no strings to play";
    if (t.twelveString)
        return "a 12-string track cannot be played on this six-string guitar";
    if (t.grandStaff)
        return "a keyboard track has no strings to play";
    if (t.pitched && t.outOfRangeNotes > 0)
        return "some of its notes lie beyond the guitar's range";
    if (t.strings.size() != 6)
        return "only six-string tracks can be played";
    if (t.measures.empty())
        return "the track has no measures";
    return nullptr;
}

// Gives the index of the first playable track, or -1 if there is none, which includes a song
// without tracks.
int KVTabFileLoader::findPlayableTrack (const KVTabSong& song)
{
    for (size_t i = 0; i < song.tracks.size(); ++i)
        if (whyUnplayable (song.tracks[i]) == nullptr)
            return (int) i;
    return -1;
}

void KVTabFileLoader::readGuitarPro (KVTabInput& in, KVTabSong& song, bool fourStringMode)
{
    // The header decode below reads 31 bytes straight from the buffer, so a shorter input has to
    // be refused first.
    if (in.getSize() < 31)
        throw KVTabInput::failure;
    const auto header = KVTabInput::decodeText (in.getData().data(), 31);
    // The header was read without moving the input, so step past it before the reader takes over.
    in.skip (31);

    juce::String version;
    std::unique_ptr<KVGP3Reader> reader;
    switch (chooseFormat (header, version))
    {
        case Format::gp3: reader = std::make_unique<KVGP3Reader> (version, fourStringMode); break;
        case Format::gp4: reader = std::make_unique<KVGP4Reader> (version, fourStringMode); break;
        case Format::gp5: reader = std::make_unique<KVGP5Reader> (version, fourStringMode); break;
        case Format::none: throw KVTabInput::failure;
    }
    reader->readSong (in, song);
}

void KVTabFileLoader::readSong (KVTabInput& in, const juce::String& fileName, KVTabSong& song, bool fourStringMode)
{
    // A name without a dot counts as its own extension, so plain "gpx" also selects the gpx
    // reader.
    const auto extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", false, false) : fileName;
    if (extension == "gpx")
    {
        KVGPXReader reader (fourStringMode);
        reader.parseSong (KVGPXReader::extractDocument (in.getData()), song);
    }
    else
        readGuitarPro (in, song, fourStringMode);
}

std::unique_ptr<KVTabSong> KVTabFileLoader::readFile (const juce::File& file, bool fourStringMode, juce::String* error,
                                                      bool requirePlayableTrack)
{
    KVTabInput in;
    if (! in.openFile (file))
    {
        setError (error, "cannot open the file");
        return nullptr;
    }
    return readData (in.getData(), file.getFullPathName(), fourStringMode, error, requirePlayableTrack);
}

std::unique_ptr<KVTabSong> KVTabFileLoader::readData (std::vector<uint8_t> data, const juce::String& fileName, bool fourStringMode,
                                                      juce::String* error, bool requirePlayableTrack)
{
    if ((int64_t) data.size() > KVTabInput::maxFileBytes)
    {
        setError (error, "file too large");
        return nullptr;
    }

    // The input lives outside the try block so that the handler can still ask it how far reading
    // got.
    KVTabInput in (std::move (data));
    auto song = std::make_unique<KVTabSong>();
    try
    {
        readSong (in, fileName, *song, fourStringMode);
    }
    catch (const char* text)
    {
        // Readers throw plain text; the byte position is added to show where reading stopped. The
        // partly filled song is dropped on return.
        if (error != nullptr)
            *error = juce::String (text) + " at byte " + juce::String ((juce::int64) in.getPosition());
        return nullptr;
    }
    catch (...)
    {
        // Out of memory or any other failure inside a reader.
        setError (error, KVTabInput::failure);
        return nullptr;
    }

    // Checked only after a complete read, since the tests need the tracks' strings, measures and
    // note counts.
    if (requirePlayableTrack && findPlayableTrack (*song) < 0)
    {
        setError (error, "no playable guitar track");
        return nullptr;
    }

    if (song->title.isEmpty())
    {
        // Drops the folders and the last extension: "/tabs/my.song.gp5" becomes "tmy.song". A name
        // without a slash or dot is used whole.
        const auto name = fileName.fromLastOccurrenceOf ("/", false, false);
        song->title = "t" + (name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name);
    }
    return song;
}
