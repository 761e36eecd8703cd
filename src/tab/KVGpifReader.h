#pragma once

#include "tab/KVTabSong.h"

#include <juce_core/juce_core.h>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/** Fills a song from a "score.gpif" XML document: its score texts, tempo,
    tracks, master bars, and the flat lists of bars, voices, beats, notes and
    rhythms, which it resolves into each track's measures. */
class KVGpifReader
{
public:
    explicit KVGpifReader (bool fourStringMode) : fourString (fourStringMode) {}

    static constexpr size_t maxDocumentBytes = 8 * 1024 * 1024;

    /** An unreadable document leaves the song without tracks. */
    void parse (const std::vector<uint8_t>& document, KVTabSong& song);

private:
    struct VoiceEntry
    {
        int id = 0;
        std::vector<int> beatIds;
    };

    void readRhythms (const juce::XmlElement* rhythms);
    void readScore (const juce::XmlElement& score, KVTabSong& song);
    void readMasterTrack (const juce::XmlElement& masterTrack, KVTabSong& song);
    void readTracks (const juce::XmlElement& tracks, KVTabSong& song);
    void readMasterBars (const juce::XmlElement& masterBars, KVTabSong& song);
    static void readDirections (const juce::XmlElement& directions, int measure, KVTabSong& song);
    void readBars (const juce::XmlElement& bars, KVTabSong& song);
    void readVoices (const juce::XmlElement& voices);
    void readBeats (const juce::XmlElement& beats);
    void readBeatProperties (const juce::XmlElement& properties, KVTabBeat& beat);
    void readNotes (const juce::XmlElement& notes);
    void readNoteProperties (const juce::XmlElement& properties, KVTabNote& note);
    void resolve (KVTabSong& song);
    void layoutTrack (KVTabTrack& track, const KVTabSong& song);

    bool fourString;
    std::vector<KVTabDuration> rhythms;
    std::unordered_map<int, size_t> rhythmIndex;
    std::vector<KVTabNote> notes;
    std::unordered_map<int, size_t> noteIndex;
    std::vector<KVTabBeat> beats;
    std::unordered_map<int, size_t> beatIndex;
    std::unordered_set<int> onBeatGraces;   // grace beats written on the beat, not before it
    std::vector<VoiceEntry> voices;
    std::unordered_map<int, size_t> voiceIndex;
    std::map<int, int> tempoByBar;   // the master track's tempo automations: bar, quarters a minute
    struct TempoShare
    {
        double share;   // of the bar's length
        int tempo;
    };
    std::map<int, std::vector<TempoShare>> tempoInBar;   // the automations inside bars, by bar
    /** Records the document may still make; a document beyond it is refused. */
    int64_t recordsLeft = 4 * 1000000;
    bool spend (int64_t count) { recordsLeft -= count; return recordsLeft >= 0; }
};
