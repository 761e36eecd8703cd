/*
 * Turns the XML score document into a song. The document is a set of flat lists that refer to each
 * other by id: bars name voices, voices name beats, and beats name notes and a rhythm. parse first
 * reads these lists into vectors with an index from id to position, and resolve then copies the
 * records into one another and works out ticks, tempos and layout. Since one record may be named
 * many times, a small document can grow large, so records are counted while reading and again
 * while joining, and a song beyond the limits loses its tracks.
 */
#include "tab/KVGpifReader.h"

#include "tab/KVGP3Reader.h"
#include "tab/KVTabFingering.h"
#include "tab/KVTabInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
/** The first child whose tag equals the given one, ignoring case. */
const juce::XmlElement* child (const juce::XmlElement* element, const char* tag)
{
    // Passing null through lets lookups be chained, as in child (child (a, "X"), "Y"), with a
    // single outcome if any link is absent.
    if (element == nullptr)
        return nullptr;
    for (auto* c : element->getChildIterator())
        if (c->getTagName().equalsIgnoreCase (tag))
            return c;
    return nullptr;
}

/** The text of an element's first child node; empty when it has none. */
juce::String textOf (const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};
    // Only the first child node counts, so an element that begins with another element gives an
    // empty text.
    auto* first = element->getFirstChildElement();
    return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
}

/** The leading decimal integer of a text, as atoi reads it. */
int number (const juce::String& text)
{
    // Text that does not start with a number gives 0, so callers cannot tell a missing value from
    // a written 0.
    return std::atoi (text.toRawUTF8());
}

int numberOf (const juce::XmlElement* element) { return number (textOf (element)); }

/** The MIDI note of a written pitch (step letter, accidental, octave with C4
    = 60); -1 when it is not one. */
int pitchOf (const juce::XmlElement* pitch)
{
    const auto step = textOf (child (pitch, "Step")).trim().toUpperCase();
    const auto octave = textOf (child (pitch, "Octave")).trim();
    const int steps[] = { 9, 11, 0, 2, 4, 5, 7 };   // A..G
    if (step.length() != 1 || step[0] < 'A' || step[0] > 'G' || ! octave.containsOnly ("0123456789"))
        return -1;
    const auto accidental = textOf (child (pitch, "Accidental")).trim();
    int shift = 0;
    for (auto c : accidental)
        shift += c == '#' ? 1 : c == 'b' ? -1 : 0;
    // C4 gives (4 + 1) * 12 + 0 = 60, and B3 with one flat gives 48 + 11 - 1 = 58.
    return (number (octave) + 1) * 12 + steps[step[0] - 'A'] + shift;
}

int attributeNumber (const juce::XmlElement& element, const char* name)
{
    // A missing attribute reads as 0, which for an id means the record is filed under 0.
    return element.hasAttribute (name) ? number (element.getStringAttribute (name)) : 0;
}

juce::StringArray items (const juce::String& text)
{
    juce::StringArray list;
    list.addTokens (text, " \n\r\t", "");
    return list;
}

bool isTrue (const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute (name).toLowerCase() == "true";
}

/** The seven numbers of a bend or whammy-bar curve and the points they make. */
struct CurveProperties
{
    // Offsets run from 0 to 1200 over the length of the note or beat. These defaults stand for
    // properties the document leaves out: a flat curve with its middle at 600.
    int originOffset = 0, originValue = 0, middleOffset1 = 600, middleOffset2 = 600, middleValue = 0;
    int destinationOffset = 1200, destinationValue = 0;

    /** Takes one property when its name (after the prefix) is one of the seven. */
    bool take (const juce::String& name, const juce::XmlElement& property)
    {
        // Only the whole part of the number is used. Offsets are percentages, so 50 becomes 600;
        // values are divided by 25, so 100 becomes 4 and 60 becomes 2.
        const int n = numberOf (child (&property, "Float"));
        if (name == "OriginValue") { originValue = n / 25; return true; }
        // The origin follows the middle until an OriginValue read later replaces it, so the order
        // of the properties matters.
        if (name == "MiddleValue") { middleValue = n / 25; originValue = middleValue; return true; }
        if (name == "DestinationValue") { destinationValue = n / 25; return true; }
        if (name == "OriginOffset") { originOffset = n * 12; return true; }
        if (name == "MiddleOffset1") { middleOffset1 = n * 12; return true; }
        if (name == "MiddleOffset2") { middleOffset2 = n * 12; return true; }
        if (name == "DestinationOffset") { destinationOffset = n * 12; return true; }
        return false;
    }

    std::vector<KVTabBendPoint> points() const
    {
        // Points that add nothing are left out. Origin 0, middle 4 at 600 and destination 4 give
        // (0, 0), (600, 4) and (1200, 4); with the defaults alone only the two ends remain.
        std::vector<KVTabBendPoint> result;
        result.push_back ({ originOffset, originValue, false });
        if (middleOffset1 != originOffset && middleValue != originValue)
            result.push_back ({ middleOffset1, middleValue, false });
        if (middleOffset2 != middleOffset1)
            result.push_back ({ middleOffset2, middleValue, false });
        result.push_back ({ destinationOffset, destinationValue, false });
        return result;
    }

    /** The amount the string is bent to, in the bend-value unit of the other
        readers (100 a whole tone): the curve's highest value. */
    int amount() const
    {
        // Undoes the division by 25 in take(): a highest value of 4 gives 100.
        return 25 * std::max ({ originValue, middleValue, destinationValue });
    }

    /** The kind of bend the curve draws, numbered as the other readers'
        bend types: 1 bend, 2 bend and release, 4 pre-bend, 5 pre-bend and release. */
    int type() const
    {
        // A curve that starts above 0 is a pre-bend: 4 falling to 0 gives 5, and 4 held gives 4.
        // Starting from 0, the values 0, 4, 0 give 2 and 0, 4, 4 give 1.
        if (originValue > 0)
            return destinationValue < originValue ? 5 : 4;
        return destinationValue < std::max (middleValue, destinationValue) ? 2 : 1;
    }
};

juce::String documentText (const std::vector<uint8_t>& document)
{
    // Valid UTF-8 is taken as it is; other bytes go through the decoder that KVTabInput offers.
    auto* chars = reinterpret_cast<const char*> (document.data());
    if (juce::CharPointer_UTF8::isValidString (chars, (int) document.size()))
        return juce::String::fromUTF8 (chars, (int) document.size());
    return KVTabInput::decodeText (document.data(), document.size());
}
}

// Leaves the song as it was when the document is empty, too large or not readable as XML. A
// document with too many records is noticed only after reading, when parts of the song are already
// filled in, so then its tracks are cleared.
void KVGpifReader::parse (const std::vector<uint8_t>& document, KVTabSong& song)
{
    // Score documents of real songs stay far below this; a larger one is refused
    // before the XML parser builds a tree several times its size.
    if (document.empty() || document.size() > maxDocumentBytes)
        return;

    juce::XmlDocument xml (documentText (document));
    const auto root = xml.getDocumentElement (false);
    if (root == nullptr)
        return;

    // Rhythms are read ahead of the loop because readBeats copies a rhythm as soon as it meets the
    // reference, wherever the section stands in the document.
    readRhythms (child (root.get(), "Rhythms"));

    // The other sections are taken in document order. Notes, beats and voices may come in any
    // order, as resolve joins them by id, but readBars deals its bars out to song.tracks and so
    // needs the tracks to be there already.
    for (auto* element : root->getChildIterator())
    {
        const auto tag = element->getTagName();
        if (tag == "Score") readScore (*element, song);
        else if (tag == "MasterTrack") readMasterTrack (*element, song);
        else if (tag == "Tracks") readTracks (*element, song);
        else if (tag == "MasterBars") readMasterBars (*element, song);
        else if (tag == "Bars") readBars (*element, song);
        else if (tag == "Voices") readVoices (*element);
        else if (tag == "Beats") readBeats (*element);
        else if (tag == "Notes") readNotes (*element);
    }

    // The read steps may stop halfway once the allowance is used up, so the lists can be
    // incomplete here and must not be joined.
    if (recordsLeft < 0)
    {
        song.tracks.clear();   // too large to be a song: refused
        return;
    }
    resolve (song);
}

void KVGpifReader::readRhythms (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    for (auto* r : element->getChildIterator())
    {
        KVTabDuration d;
        d.rhythmId = attributeNumber (*r, "id");
        for (auto* c : r->getChildIterator())
        {
            const auto tag = c->getTagName();
            if (tag == "NoteValue")
            {
                static const std::pair<const char*, int> values[] = { { "Whole", 1 }, { "Half", 2 }, { "Quarter", 4 }, { "Eighth", 8 },
                                                                      { "16th", 16 }, { "32nd", 32 }, { "64th", 64 } };
                const auto text = textOf (c);
                // A note value that is not in the table counts as a quarter.
                d.value = 4;
                for (auto& v : values)
                    if (text == v.first)
                        d.value = v.second;
            }
            else if (tag == "PrimaryTuplet")
            {
                // A triplet has 3 and 2 here: three notes in the time of two.
                d.enters = attributeNumber (*c, "num");
                d.times = attributeNumber (*c, "den");
                // A tuplet without its numbers, or with nonsense, is no tuplet.
                if (d.enters <= 0 || d.times <= 0 || d.enters > 64 || d.times > 64)
                    d.enters = d.times = 1;
            }
            else if (tag == "AugmentationDot")
                d.dotted = true;
        }
        // The index holds positions, not pointers, because the vector moves its elements as it
        // grows. When an id occurs twice, emplace keeps the first.
        rhythmIndex.emplace (d.rhythmId, rhythms.size());
        rhythms.push_back (d);
    }
}

void KVGpifReader::readScore (const juce::XmlElement& score, KVTabSong& song)
{
    for (auto* c : score.getChildIterator())
    {
        const auto tag = c->getTagName();
        const auto text = textOf (c);
        // An empty text gets no mark, so it stays recognisable as empty.
        const auto marked = text.isEmpty() ? text : "t" + text;
        // Stored with a leading mark, as the Guitar Pro readers keep each
        // text's length byte, so that shownText() serves every format.
        if (tag == "Title") song.title = marked;
        else if (tag == "SubTitle") song.subtitle = marked;
        else if (tag == "Artist") song.artist = marked;
        else if (tag == "Album") song.album = marked;
        else if (tag == "Words") song.words = marked;
        else if (tag == "Music") song.music = marked;
        else if (tag == "Copyright") song.copyright = marked;
        else if (tag == "Tabber") song.tabAuthor = marked;
    }
}

void KVGpifReader::readMasterTrack (const juce::XmlElement& masterTrack, KVTabSong& song)
{
    song.pickup = child (&masterTrack, "Anacrusis") != nullptr;
    auto* automations = child (&masterTrack, "Automations");
    if (automations == nullptr)
        return;
    // A song's tempo is its first automation; later ones change it from
    // their place on: the bar, and the share of the bar where it stands.
    for (auto* a : automations->getChildIterator())
        if (textOf (child (a, "Type")) == "Tempo")
        {
            // The value may hold more than the tempo: "120 2" gives 120. Text without a number
            // gives 0 and is passed over below.
            const int tempo = number (textOf (child (a, "Value")).upToFirstOccurrenceOf (" ", false, false));
            const int bar = juce::jmax (0, numberOf (child (a, "Bar")));
            const double share = textOf (child (a, "Position")).getDoubleValue();
            if (tempo <= 0)
                continue;
            // Only a place strictly inside the bar is kept as a share; 0, a missing position or
            // anything from 1 up counts as the start of the bar.
            if (share > 0.0 && share < 1.0)
                tempoInBar[bar].push_back ({ share, tempo });
            else
                tempoByBar[bar] = tempo;   // of several at a bar's start, the last holds
        }
    // A tempo set at the start of a bar goes before one inside a bar. With neither, song.tempo is
    // left alone.
    if (! tempoByBar.empty())
        song.tempo = tempoByBar.begin()->second;
    else if (! tempoInBar.empty())
        song.tempo = tempoInBar.begin()->second.front().tempo;
}

void KVGpifReader::readTracks (const juce::XmlElement& tracks, KVTabSong& song)
{
    for (auto* t : tracks.getChildIterator())
    {
        KVTabTrack track;
        track.number = attributeNumber (*t, "id");
        const auto name = textOf (child (t, "Name"));
        track.name = name.isEmpty() ? name : "t" + name;

        if (auto* instrument = child (t, "Instrument"))
            track.grandStaff = instrument->getStringAttribute ("ref").toLowerCase().endsWith ("-gs");

        if (auto* properties = child (t, "Properties"))
            for (auto* p : properties->getChildIterator())
            {
                if (! p->hasAttribute ("name"))
                    continue;
                const auto name = p->getStringAttribute ("name");
                if (name == "Tuning")
                {
                    const auto pitches = items (textOf (child (p, "Pitches")));
                    // A second tuning replaces the first instead of adding strings to it.
                    track.strings.clear();
                    // The pitches are listed from the other end, so the last one becomes string 1:
                    // "40 45 50 55 59 64" gives string 1 the pitch 64 and string 6 the pitch 40.
                    // layoutTrack turns the string numbers of the notes round to match.
                    for (int i = pitches.size() - 1, n = 1; i >= 0; --i, ++n)
                        track.strings.push_back ({ n, number (pitches[i]) });
                }
                else if (name == "CapoFret")
                    track.capo = numberOf (child (p, "Fret"));
            }

        auto* midi = child (t, "GeneralMidi");
        track.percussion = midi != nullptr && midi->getStringAttribute ("table") == "Percussion";
        // Without a tuning the instrument has no strings (keys, voices): its
        // notes are written as pitches, which the guitar's strings then take.
        track.pitched = track.strings.empty() && ! track.percussion && ! track.grandStaff;
        song.tracks.push_back (std::move (track));
    }
}

void KVGpifReader::readMasterBars (const juce::XmlElement& masterBars, KVTabSong& song)
{
    for (auto* bar : masterBars.getChildIterator())
    {
        KVTabMeasureHeader header;
        header.number = (int) song.measureHeaders.size() + 1;
        for (auto* c : bar->getChildIterator())
        {
            const auto tag = c->getTagName();
            if (tag == "Time")
            {
                const auto text = textOf (c);
                // The text has the form "3/4"; each side of the slash is read by itself.
                header.timeSignature.numerator = number (text.upToFirstOccurrenceOf ("/", false, false));
                header.timeSignature.denominator.value = number (text.fromLastOccurrenceOf ("/", false, false));
            }
            else if (tag == "Repeat")
            {
                header.repeatOpen = isTrue (*c, "start");
                if (isTrue (*c, "end"))
                    header.repeatClose = c->hasAttribute ("count") ? number (c->getStringAttribute ("count")) - 1 : -1;
            }
            else if (tag == "AlternateEndings")
            {
                header.repeatAlternative = 0;
                for (auto& item : items (textOf (c)))
                    header.repeatAlternative |= (int) (1u << ((unsigned) (number (item) - 1) & 31u));
            }
            else if (tag == "Section")
                header.marker = "t" + textOf (child (c, "Text"));
            else if (tag == "Directions")
                readDirections (*c, (int) song.measureHeaders.size(), song);
            else if (tag == "TripletFeel")
            {
                const auto text = textOf (c);
                if (text == "Triplet16th")
                    header.tripletFeel = 2;
                else if (text != "NoTripletFeel")
                    header.tripletFeel = 1;
            }
        }
        song.measureHeaders.push_back (header);
    }
}

void KVGpifReader::readDirections (const juce::XmlElement& directions, int measure, KVTabSong& song)
{
    // The same directions, in the same order, as the song's direction table.
    static const char* const names[] = {
        "Coda", "DoubleCoda", "Segno", "SegnoSegno", "Fine",
        "DaCapo", "DaCapoAlCoda", "DaCapoAlDoubleCoda", "DaCapoAlFine",
        "DaSegno", "DaSegnoAlCoda", "DaSegnoAlDoubleCoda", "DaSegnoAlFine",
        "DaSegnoSegno", "DaSegnoSegnoAlCoda", "DaSegnoSegnoAlDoubleCoda", "DaSegnoSegnoAlFine",
        "DaCoda", "DaDoubleCoda"
    };
    // Stops the build when the table and the enumeration differ in length; it cannot notice a
    // different order, so both must be edited together.
    static_assert (sizeof (names) / sizeof (names[0]) == (size_t) KVTabDirection::count);
    for (auto* c : directions.getChildIterator())
    {
        const auto name = textOf (c).trim();
        for (size_t d = 0; d < (size_t) KVTabDirection::count; ++d)
            if (name == names[d] && song.directions[d] < 0)
                song.directions[d] = measure;
    }
}

void KVGpifReader::readBars (const juce::XmlElement& bars, KVTabSong& song)
{
    // Bars are dealt out to the tracks in turn; a grand-staff track takes two.
    size_t t = 0;
    // True while a grand-staff track waits for the first of its two bars. With a plain track A and
    // a grand-staff track B the bars go A, B, B, A, B, B.
    bool toggle = true;
    // The loop below indexes the tracks from its first step, so there must be at least one.
    if (song.tracks.empty())
        return;

    for (auto* bar : bars.getChildIterator())
    {
        const auto ids = items (textOf (child (bar, "Voices")));
        // Of the voices listed for a bar only the first is used.
        const int v = ids.isEmpty() ? 0 : number (ids[0]);
        if (v >= 0)
        {
            song.tracks[t].measures.emplace_back();
            song.tracks[t].measures.back().voiceId = v;
        }

        if (song.tracks[t].grandStaff)
        {
            if (! toggle)
                ++t;
            toggle = ! toggle;
        }
        else
            ++t;
        // After the last track the next bar belongs to the first one again, one measure further
        // on.
        if (t >= song.tracks.size())
            t = 0;
    }
}

void KVGpifReader::readVoices (const juce::XmlElement& element)
{
    for (auto* v : element.getChildIterator())
    {
        VoiceEntry voice;
        voice.id = attributeNumber (*v, "id");
        if (auto* beatList = child (v, "Beats"))
            for (auto& item : items (textOf (beatList)))
                if (spend (1))
                    voice.beatIds.push_back (number (item));
        voiceIndex.emplace (voice.id, voices.size());
        voices.push_back (std::move (voice));
    }
}

void KVGpifReader::readBeats (const juce::XmlElement& element)
{
    for (auto* b : element.getChildIterator())
    {
        // Each beat costs one record, and each note id it lists costs another.
        if (! spend (1))
            return;
        KVTabBeat beat;
        beat.id = attributeNumber (*b, "id");
        bool hasDynamic = false;
        for (auto* c : b->getChildIterator())
        {
            const auto tag = c->getTagName();
            const auto text = textOf (c);
            if (tag == "Notes")
            {
                for (auto& item : items (text))
                {
                    if (! spend (1))
                        return;
                    // Only the id is kept for now, since the notes may not have been read yet;
                    // resolve puts the real note in its place.
                    KVTabNote placeholder;
                    placeholder.id = number (item);
                    beat.voices[0].notes.push_back (placeholder);
                }
            }
            else if (tag == "Rhythm")
            {
                auto found = rhythmIndex.find (attributeNumber (*c, "ref"));
                // An unknown rhythm leaves the beat with its default duration.
                if (found != rhythmIndex.end())
                    beat.voices[0].duration = rhythms[found->second];
            }
            else if (tag == "Tremolo")
            {
                beat.hasTremoloPicking = true;
                // The fractions name the speed: "1/2" gives eighths, "1/4" sixteenths, and
                // anything else thirty-seconds.
                beat.tremoloPickingDuration.value = text == "1/2" ? 8 : text == "1/4" ? 16 : 32;
            }
            else if (tag == "Fadding")
            {
                if (text == "FadeIn")
                    beat.effect.fadeIn = true;
            }
            else if (tag == "Arpeggio")
                beat.effect.strokeDirection = text == "Up" ? 1 : 2;
            else if (tag == "Properties")
                readBeatProperties (*c, beat);
            else if (tag == "FreeText")
                beat.text = "t" + text;
            else if (tag == "Dynamic")
            {
                // The eight levels lie 16 apart, from 15 to 127, which matches the velocities the
                // Guitar Pro 5 reader computes as n * 16 - 1. An unknown name stays at 79.
                static const std::pair<const char*, int> levels[] = { { "PPP", 15 }, { "PP", 31 }, { "P", 47 }, { "MP", 63 },
                                                                      { "MF", 79 }, { "F", 95 }, { "FF", 111 }, { "FFF", 127 } };
                beat.velocity = 79;
                for (auto& l : levels)
                    if (text == l.first)
                        beat.velocity = l.second;
                hasDynamic = true;
            }
            else if (tag == "GraceNotes")
            {
                beat.graceBeat = true;
                // The beat itself only notes that it is a grace; its id is kept here until resolve
                // fills in graceOnBeat.
                if (text == "OnBeat")
                    onBeatGraces.insert (beat.id);
            }
        }

        // Without a dynamic a beat plays at the default mezzo-forte; a
        // velocity of 0 would silence its notes.
        if (! hasDynamic)
            beat.velocity = 79;

        // Done after the loop because the direction can come from either Arpeggio or a Brush
        // property, in whatever order they stand.
        if (beat.effect.strokeDirection != 0)
        {
            const int n = numberOf (child (child (child (b, "XProperties"), "XProperty"), "Int"));
            // The number is a length in ticks turned into a note value: 120 gives 16 and 60 gives
            // 32. Anything below 31, including the 0 of a missing number, gives 64, which also
            // rules out a division by zero.
            beat.effect.strokeValue = n < 31 ? 64 : 1920 / n;
        }
        beatIndex.emplace (beat.id, beats.size());
        beats.push_back (std::move (beat));
    }
}

void KVGpifReader::readBeatProperties (const juce::XmlElement& properties, KVTabBeat& beat)
{
    CurveProperties curve;
    auto& e = beat.effect;
    for (auto* p : properties.getChildIterator())
    {
        const auto name = p->getStringAttribute ("name");
        // Uses the same numbers as Arpeggio in readBeats: 1 for up, 2 for anything else.
        if (name == "Brush")
            e.strokeDirection = textOf (child (p, "Direction")) == "Up" ? 1 : 2;
        else if (name == "Slapped") e.slapping = true;
        else if (name == "Popped") e.popping = true;
        else if (name == "VibratoWTremBar") e.beatVibrato = true;
        else if (name == "WhammyBar")
        {
            e.tremoloBar = true;
            e.tremoloBarType = 6;
        }
        else if (name.startsWith ("WhammyBar"))
            curve.take (name.substring (9), *p);
    }
    // The points are made after the loop, when the whole curve has been read, whatever the order
    // of its properties.
    if (e.tremoloBar && properties.getNumChildElements() > 0)
        e.tremoloBarPoints = curve.points();
}

void KVGpifReader::readNotes (const juce::XmlElement& element)
{
    for (auto* n : element.getChildIterator())
    {
        if (! spend (1))
            return;
        KVTabNote note;
        note.id = attributeNumber (*n, "id");
        int trillPitch = 0;
        for (auto* c : n->getChildIterator())
        {
            const auto tag = c->getTagName();
            if (tag == "Properties") readNoteProperties (*c, note);
            else if (tag == "AntiAccent") note.effect.ghostNote = note.effect.ghostNote || textOf (c).toLowerCase() == "normal";
            else if (tag == "LetRing") note.effect.letRing = true;
            else if (tag == "Trill")
            {
                note.effect.trill = true;
                trillPitch = numberOf (c);
                note.effect.trillDuration.value = 32;
            }
            else if (tag == "Accent")
            {
                const int bits = numberOf (c);
                // The bits can be combined: 5 sets both staccato and heavyAccentuated.
                if (bits & 1) note.effect.staccato = true;
                if (bits & 4) note.effect.heavyAccentuated = true;
                if (bits & 8) note.effect.accentuated = true;
            }
            else if (tag == "Tie")
            {
                if (isTrue (*c, "origin")) note.tieOrigin = true;
                if (isTrue (*c, "destination")) note.tied = true;
            }
            else if (tag == "Vibrato") note.effect.vibrato = true;
        }

        // Waits until all children are read, because the string may stand after the trill. The
        // document gives the trill as a pitch, and the fret is its distance from the open string:
        // pitch 67 on string 5, whose open pitch is 64, gives fret 3.
        if (note.effect.trill)
        {
            static const int openPitches[] = { 40, 45, 50, 55, 59, 64 };
            // Keeps the index inside the table whatever string number the document holds. Strings
            // still count from 0 with the lowest first, as layoutTrack has not turned them round
            // yet.
            const int s = juce::jlimit (0, 5, note.string);
            note.effect.trillFret = trillPitch - openPitches[s];
        }
        noteIndex.emplace (note.id, notes.size());
        notes.push_back (std::move (note));
    }
}

void KVGpifReader::readNoteProperties (const juce::XmlElement& properties, KVTabNote& note)
{
    CurveProperties curve;
    auto& e = note.effect;
    // -1 means not given, so that a real 0 can be told from a missing value when the pitch is
    // chosen below.
    int midi = -1, octave = -1, tone = -1, concert = -1;
    for (auto* p : properties.getChildIterator())
    {
        const auto name = p->getStringAttribute ("name");
        if (name == "Midi") midi = numberOf (child (p, "Number"));
        else if (name == "Octave") octave = numberOf (child (p, "Number"));
        else if (name == "Tone") tone = numberOf (child (p, "Step"));
        else if (name == "ConcertPitch") concert = pitchOf (child (p, "Pitch"));
        else if (name == "String") note.string = numberOf (child (p, "String"));
        else if (name == "Fret") note.value = numberOf (child (p, "Fret"));
        else if (name == "Tapped") note.tapped = true;
        else if (name == "HarmonicType")
        {
            if (auto* h = child (p, "HType"))
            {
                e.harmonic = true;
                // Natural harmonics are 0; every other kind is stored as 1.
                e.harmonicType = textOf (h) == "Natural" ? 0 : 1;
            }
        }
        else if (name == "HarmonicFret")
        {
            if (auto* h = child (p, "HFret"))
                e.harmonicData = numberOf (h);
        }
        else if (name == "PalmMuted") { if (child (p, "Enable") != nullptr) e.palmMute = true; }
        else if (name == "Muted") { if (child (p, "Enable") != nullptr) e.deadNote = true; }
        else if (name == "Bended") e.bend = true;
        else if (name == "HopoOrigin") e.hammer = true;
        else if (name == "Slide")
        {
            e.slide = true;
            const int f = numberOf (child (p, "Flags"));
            // Several bits may be set, and the first match from the left wins: 6 contains 4 and
            // gives 2, while 3 contains 1 and gives 0. Without any of the six bits slideType is
            // left as it is.
            if (f & 63)
                e.slideType = (f & 32) ? 5 : (f & 16) ? 4 : (f & 8) ? 3 : (f & 4) ? 2 : (f & 1) ? 0 : 1;   // 1 shift, 2 legato
        }
        else if (name.startsWith ("Bend"))
            curve.take (name.substring (4), *p);
    }
    // The curve is complete only after the loop. Without the Bended property its values are
    // dropped.
    if (e.bend)
    {
        e.bendPoints = curve.points();
        e.bendType = curve.type();
        e.bendValue = curve.amount();
    }

    // A note of an instrument without strings carries its pitch instead of a
    // string and a fret; any of the three forms will do, the MIDI number first.
    const int pitch = midi >= 0 ? midi : octave >= 0 && tone >= 0 ? octave * 12 + tone : concert;
    // Anything outside the MIDI range leaves note.pitch unset.
    if (pitch >= 0 && pitch <= 127)
        note.pitch = pitch;
}

// Joins the lists in four steps whose order matters, because each step copies values. Beats need
// their notes before voices copy the beats, and voices must be finished before measures copy them.
// The headers need their starts and tempos before layoutTrack copies a header into each measure. A
// change made to a source record after its copying step would not reach the song.
void KVGpifReader::resolve (KVTabSong& song)
{
    // 1. Notes into beats.
    for (auto& beat : beats)
        for (auto& placeholder : beat.voices[0].notes)
        {
            auto found = noteIndex.find (placeholder.id);
            if (found == noteIndex.end())
                continue;
            // The copy overwrites the whole placeholder, so what comes from the beat, such as
            // velocity and tremolo picking, can only be set after it.
            placeholder = notes[found->second];
            placeholder.velocity = beat.velocity;
            if (beat.hasTremoloPicking)
            {
                placeholder.effect.tremoloPicking = true;
                placeholder.effect.tremoloPickingDuration = beat.tremoloPickingDuration;
            }
            if (placeholder.tapped)
                beat.effect.tapping = true;
            // Called last, so that it sees the note with all its effects in place.
            KVGP3Reader::sumBeatEffect (placeholder, &beat);
        }

    // 2. Beats into voices, folding grace beats into the beat they precede.
    std::vector<std::vector<KVTabBeat>> voiceBeats (voices.size());
    for (size_t v = 0; v < voices.size(); ++v)
    {
        auto& list = voiceBeats[v];
        for (int id : voices[v].beatIds)
        {
            // Charged again for each reference, because many voices may name the same beat and
            // each gets a full copy.
            if (! spend (1))
            {
                song.tracks.clear();
                return;
            }
            auto found = beatIndex.find (id);
            // An unknown id still takes a place in the voice, as an empty beat.
            list.push_back (found != beatIndex.end() ? beats[found->second] : KVTabBeat());
        }

        // The index moves on only past ordinary beats; after an erase the next beat has moved into
        // place i. A grace at the end of the voice, or one without notes on either side, is
        // removed without effect. Of several graces in a row only the last reaches the main beat.
        for (size_t i = 0; i < list.size();)
        {
            if (! list[i].graceBeat)
            {
                ++i;
                continue;
            }
            if (i + 1 < list.size() && ! list[i].voices[0].notes.empty() && ! list[i + 1].voices[0].notes.empty())
            {
                // The grace goes to the note on its own string (else the first):
                // its fret means a pitch only on the string it was written on.
                const auto& grace = list[i].voices[0].notes[0];
                auto& notesAfter = list[i + 1].voices[0].notes;
                auto* main = &notesAfter[0];
                for (auto& n : notesAfter)
                    if (n.string == grace.string)
                        main = &n;
                auto& target = main->effect;
                target.grace = true;
                target.graceFret = grace.value;
                target.graceVelocity = list[i].velocity;
                target.graceTransition = 1;
                target.graceOnBeat = onBeatGraces.count (list[i].id) != 0;
                const int ticks = list[i].getTicks();
                // The length is sorted into three classes: 240 ticks give 3, 120 give 2, and
                // anything shorter gives 1.
                target.graceDuration = ticks >= 240 ? 3 : ticks >= 120 ? 2 : 1;
            }
            list.erase (list.begin() + (long) i);
        }
    }

    // 3. Voices into measures; every track gets one measure per master bar.
    // A document that would make a song beyond the readers' limits is refused.
    int64_t measuresLeft = KVTabInput::maxMeasures;
    int64_t itemsLeft = KVTabInput::maxBeats;
    for (auto& track : song.tracks)
    {
        // The larger count is used because the resize below fills a short track up: 2 measures
        // read against 100 master bars count as 100.
        measuresLeft -= (int64_t) juce::jmax (track.measures.size(), song.measureHeaders.size());
        for (auto& measure : track.measures)
        {
            auto found = voiceIndex.find (measure.voiceId);
            if (found == voiceIndex.end())
                continue;
            // A beat with a three-note chord counts as 4. The sum is taken before any copying,
            // since many measures may name one voice and the copies would use the memory first.
            for (auto& beat : voiceBeats[found->second])
                itemsLeft -= 1 + (int64_t) beat.voices[0].notes.size();
            if (itemsLeft < 0)
                break;
        }
        if (measuresLeft < 0 || itemsLeft < 0)
        {
            song.tracks.clear();
            return;
        }
    }
    for (auto& track : song.tracks)
    {
        for (auto& measure : track.measures)
        {
            auto found = voiceIndex.find (measure.voiceId);
            // Each measure gets its own copy, which layoutTrack may change without touching other
            // measures that use the same voice. An unknown voice leaves the measure empty.
            if (found != voiceIndex.end())
                measure.beats = voiceBeats[found->second];
        }
        // Adds empty measures or cuts surplus ones, so that measure i belongs to header i from
        // here on; layoutTrack relies on this.
        track.measures.resize (song.measureHeaders.size());
    }

    // Master bars carry no start ticks or tempo; give them those of the
    // other readers so that every song plays and exports alike.
    int64_t start = 960;
    int tempo = song.tempo;
    for (auto& header : song.measureHeaders)
    {
        // The sum is kept in 64 bits and capped at half the 32-bit range, which leaves room for
        // the beat lengths that layoutTrack adds to it.
        header.start = (int32_t) juce::jmin (start, (int64_t) std::numeric_limits<int32_t>::max() / 2);
        // Header numbers count from 1, the bars of the tempo tables from 0.
        const auto change = tempoByBar.find (header.number - 1);
        if (change != tempoByBar.end())
            tempo = change->second;
        header.tempo = tempo;
        const auto inside = tempoInBar.find (header.number - 1);
        if (inside != tempoInBar.end())
        {
            // A sorted copy, because the changes were stored in document order. The sort is
            // stable, so of two changes at the same place the later one in the document still
            // comes last and holds.
            auto changes = inside->second;
            std::stable_sort (changes.begin(), changes.end(), [] (const TempoShare& a, const TempoShare& b) { return a.share < b.share; });
            for (auto& c : changes)
                header.tempoChanges.push_back ({ (int32_t) std::lround (c.share * header.getLength()), c.tempo });
            // The last change inside the bar becomes the tempo at which the next bar starts;
            // header.tempo of this bar, set above, stays the tempo at its own start.
            tempo = changes.back().tempo;
        }
        start += header.getLength();
    }

    // 4. Headers, beat starts, beaming, ties, strings and layout.
    for (auto& track : song.tracks)
        if (! track.grandStaff)
        {
            // Must run before placePitches: it copies the headers, sets the beat starts and drops
            // the notes without a pitch, so the fingering step gets only notes it can place.
            layoutTrack (track, song);
            if (track.pitched)
                KVTabFingering::placePitches (track);
        }
}

// Finishes one track: copies the headers, sets beat starts, links ties, renumbers strings and
// places everything from left to right. It needs one measure for each header and must run only
// once, since a second pass would turn the string numbers round again.
void KVGpifReader::layoutTrack (KVTabTrack& track, const KVTabSong& song)
{
    int x = 8;
    // The latest beat with a tie origin, kept outside the loop so that a tie can cross a bar line.
    int originMeasure = 0, originBeat = 0;
    bool originLetRing = false;
    const int stringCount = (int) track.strings.size();

    for (size_t i = 0; i < track.measures.size(); ++i)
    {
        auto& measure = track.measures[i];
        measure.header = song.measureHeaders[i];

        int start = measure.header.start;
        for (auto& beat : measure.beats)
        {
            // Each beat starts where the one before it ends, counted from the start of the
            // measure.
            beat.start = start;
            start += beat.getTicks();
        }

        for (size_t j = 0; j < measure.beats.size(); ++j)
        {
            auto& beatNotes = measure.beats[j].voices[0].notes;
            // Ties are linked before the next loop records the origins of this beat. In a chain of
            // ties a middle note is both destination and origin, and in a single loop it could
            // point to its own beat.
            for (auto& note : beatNotes)
                if (note.tied)
                {
                    note.tiedMeasure = originMeasure;
                    note.tiedBeat = originBeat;
                    if (originLetRing)
                        note.effect.letRing = true;
                }
            for (auto& note : beatNotes)
            {
                if (! track.pitched)
                    note.string = stringCount - note.string;
                if (note.tieOrigin)
                {
                    originMeasure = (int) i;
                    originBeat = (int) j;
                    originLetRing = note.effect.letRing;
                }
            }
            // A string number outside the track cannot be played or drawn,
            // nor can a note without a pitch on an instrument without strings.
            const bool pitched = track.pitched;
            // Removing notes does not upset the ties, because those point to a measure and a beat,
            // not to a note. The beat itself stays, even when it has no notes left.
            beatNotes.erase (std::remove_if (beatNotes.begin(), beatNotes.end(),
                                             [stringCount, pitched] (const KVTabNote& n)
                                             { return pitched ? n.pitch < 0 : n.string < 1 || n.string > stringCount; }),
                             beatNotes.end());
        }

        KVGP3Reader::beamMeasure (measure);

        measure.x = x;
        // The first measure has room for both 20-unit parts in any case: from x = 8 without a
        // repeat sign its beats begin at 8 + 3 + 40 = 51. Later measures get the extra 20 only
        // when the time signature changes.
        if (i == 0)
            x += (measure.header.repeatOpen ? 8 : 3) + 20 + 20;
        else
        {
            // The header of the previous measure was copied in the round before, so it is ready to
            // compare.
            const auto& previous = track.measures[i - 1].header.timeSignature;
            x += measure.header.repeatOpen ? 8 : 0;
            if (previous.numerator != measure.header.timeSignature.numerator
                || previous.denominator.value != measure.header.timeSignature.denominator.value)
                x += 20;
            x += 20;
        }
        for (auto& beat : measure.beats)
        {
            beat.x = x;
            // The width comes from the beat's length plus room for its signs: a bend and a trill
            // together add 16.
            x += KVGP3Reader::beatWidth (beat.getTicks()) + (beat.hasBend ? 6 : 0) + (beat.hasGhostNote ? 3 : 0) + (beat.hasTrill ? 10 : 0);
        }
        if (measure.header.repeatClose >= 1)
            x += 8;
    }

    const bool closes = ! track.measures.empty() && track.measures.back().header.repeatClose >= 1;
    // The closing margin comes on top of the 8 already added in the loop for a repeat sign. A
    // track without measures is 8 + 11 = 19 wide.
    track.layoutWidth = x + (closes ? 8 : 11);
}
