/*
 * Builds a JSON summary of a song in two steps: describe fills a tree of juce::var objects, and
 * toJson prints that tree as text. For each track, describe reads the track's own fields and calls
 * countNotes for the total. Nothing is kept between calls.
 */
#include "tab/KVTabSummary.h"

int KVTabSummary::countNotes (const KVTabTrack& track)
{
    // A beat holding two notes, one of them with a grace note, adds 1 + 2 = 3.
    int count = 0;
    for (auto& m : track.measures)
        for (auto& b : m.beats)
            for (auto& v : b.voices)
                for (auto& n : v.notes)
                    count += n.effect.grace ? 2 : 1;   // a grace note is folded into the note it leads to
    return count;
}

juce::var KVTabSummary::describe (const KVTabSong& song)
{
    // Reference-counted: the juce::var made from it at the return takes ownership, so it is not
    // deleted here. The track objects below are handed over the same way.
    auto* root = new juce::DynamicObject();
    root->setProperty ("title", KVTabSong::shownText (song.title));
    root->setProperty ("artist", KVTabSong::shownText (song.artist));
    root->setProperty ("tempo", song.tempo);

    juce::Array<juce::var> tracks;
    for (auto& t : song.tracks)
    {
        auto* track = new juce::DynamicObject();
        track->setProperty ("name", KVTabSong::shownText (t.name));
        track->setProperty ("strings", (int) t.strings.size());
        juce::Array<juce::var> tuning;
        for (auto& s : t.strings)
            tuning.add (s.value);
        track->setProperty ("tuning", tuning);
        track->setProperty ("measures", (int) t.measures.size());
        track->setProperty ("notes", countNotes (t));
        juce::Array<juce::var> signatures;
        // One entry per measure, even when the signature does not change, so an entry's index is
        // also its measure's index.
        for (auto& m : t.measures)
            signatures.add (juce::String (m.header.timeSignature.numerator) + "/"
                            + juce::String (m.header.timeSignature.denominator.value));
        track->setProperty ("timeSignatures", signatures);
        tracks.add (juce::var (track));
    }
    root->setProperty ("tracks", tracks);
    return juce::var (root);
}

juce::String KVTabSummary::toJson (const KVTabSong& song)
{
    // The flag puts the whole text on one line.
    return juce::JSON::toString (describe (song), true);
}
