#pragma once

#include "tab/KVTabTrack.h"

#include <array>

struct KVTabLyricLine
{
    int32_t fromMeasure = 0;
    juce::String text;
};

/** The musical directions of a song, in the order a Guitar Pro 5 file lists
    them: the first five are the places jumped to, the others the jumps. */
enum class KVTabDirection
{
    coda, doubleCoda, segno, segnoSegno, fine,
    daCapo, daCapoAlCoda, daCapoAlDoubleCoda, daCapoAlFine,
    daSegno, daSegnoAlCoda, daSegnoAlDoubleCoda, daSegnoAlFine,
    daSegnoSegno, daSegnoSegnoAlCoda, daSegnoSegnoAlDoubleCoda, daSegnoSegnoAlFine,
    daCoda, daDoubleCoda,
    count
};

/** One imported tablature song. Plain data: a reader fills it completely
    before the tab player sees it; from then on it is only read. */
struct KVTabSong
{
    juce::String title, subtitle, artist, album, words, music, copyright, tabAuthor, instructions;
    int32_t lyricsTrack = 0;
    std::vector<KVTabLyricLine> lyrics;
    int32_t pageWidth = 210;
    int32_t pageHeight = 297;
    int32_t marginLeft = 10;
    int32_t marginTop = 15;
    int32_t marginRight = 10;
    int32_t marginBottom = 10;
    float scoreScale = 1.0f;
    int32_t headerFooterFlags = 0;
    juce::String titleTemplate = "%TITLE%";
    juce::String subtitleTemplate = "%SUBTITLE%";
    juce::String artistTemplate = "%ARTIST%";
    juce::String albumTemplate = "%ALBUM%";
    juce::String wordsTemplate = "Words by %WORDS%";
    juce::String musicTemplate = "Music by %MUSIC%";
    juce::String wordsAndMusicTemplate = "Words & Music by %WORDSMUSIC%";
    juce::String copyrightTemplate = "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured";
    juce::String pageNumberTemplate = "Page %N%/%P%";
    juce::String tempoName;
    int32_t tempo = 0;
    bool pickup = false;   // the first measure is a pickup: it lasts its written beats, not its time signature
    bool hideTempo = true;
    int32_t key = 0;
    int32_t octave = 0;
    std::vector<KVTabMeasureHeader> measureHeaders;
    int32_t tripletFeel = 0;
    /** The measure index (from 0) each direction stands on; -1 where the song has none. */
    std::array<int32_t, (size_t) KVTabDirection::count> directions = makeNoDirections();
    std::vector<KVTabTrack> tracks;

    /** A score text (title, artist, ...), track name, marker or beat text without its leading length character. */
    static std::array<int32_t, (size_t) KVTabDirection::count> makeNoDirections()
    {
        std::array<int32_t, (size_t) KVTabDirection::count> a {};
        a.fill (-1);
        return a;
    }

    int32_t directionAt (KVTabDirection d) const { return directions[(size_t) d]; }

    static juce::String shownText (const juce::String& stored) { return stored.isEmpty() ? stored : stored.substring (1); }
};
