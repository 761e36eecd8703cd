#pragma once

#include "engine/KVCtrlMsg.h"
#include "generators/KVClock.h"
#include "tab/KVTabMidiExporter.h"
#include "tab/KVTabModuleDriver.h"
#include "tab/KVTabSong.h"
#include "tab/KVTabFingering.h"
#include "tab/KVTabSongForm.h"

#include "shared/KVRelaxedValue.h"
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class KVInstrument;
class KVPluginController;
class KVPluginExtAPI;
class KVVodivuzi;
class KVTabModule;

/** Plays the current track of a loaded Guitar Pro song in time with the
    host: one hit per beat, along repeats and alternate endings, with
    humanised timing; beats sound through the instrument's control module and
    effect modules act inside the beats.

    Threads: load, generateFile and the setting fields are used from the
    message thread; tick, onHit, turnOn, turnOff, selectTrack and the
    position fields from the thread that owns the instrument's clocks (the
    audio thread once the processor is prepared). Only that thread moves the
    playing position: a jump asked elsewhere is handed over and made at the
    next block's start (takeOwedChanges). A loaded song is never changed: it
    is shared by pointer. The audio thread plays it under songLock, which it
    only ever tries; a load holds that lock only to swap the song in. What
    the audio thread is asked while a load holds the lock is owed, never
    waited for: a start's setting up is finished at the first frame that
    gets the lock (before its first beat), a stop's release of the last beat,
    a track or a jump at the next block's start (the latest asked wins). The export and the notice read the song
    as published to them (publishedLock, never taken by the audio thread);
    the old song is freed by whichever of the loading or the page's threads
    lets it go last, never on the audio thread. */
class KVTabPlayer final : public KVClock, public KVFileExporter
{
public:
    KVTabPlayer (KVInstrument* instrument, KVPluginExtAPI* api);
    ~KVTabPlayer() override;

    /** The strummer that plays strummed beats and the controller whose editor
        flags show the position and the pick strokes (either may be null). */
    void bind (KVVodivuzi* strummerToUse, KVPluginController* controllerToUse);

    /** Reads a Guitar Pro 3, 4, 5 or GPX file; false leaves the current song. */
    bool load (juce::String path);
    /** Makes a song read elsewhere current; false (song discarded) without a playable track. */
    bool setSong (std::unique_ptr<KVTabSong> newSong);

    /** Moves to a beat of the current track; false for indices outside it.
        Where the measure plays more than once (repeats, alternate endings),
        the pass taken is the one nearest to entry `nearEntry` of the playing
        order, or to the current one when it is negative. Off the clocks'
        thread, or while a load holds the song, the jump is handed over and
        made at the next block's start (true: taken; a later jump replaces it). */
    bool jumpToBeat (int measure, int beat, int nearEntry = -1);
    /** Makes a track current (the track parameter). A track the player cannot
        play is refused: false, the player stops, and getRefusal says why.
        While a load holds the song the choice is made at the next block's
        start (true), unless a later choice or the load's own comes first. */
    bool selectTrack (int index);
    /** The track chosen last: the one owed to the next block, else the current one. */
    int getChosenTrackIndex() const;
    /** The clocks' thread, at a block's start: makes the jump handed over by
        another thread, and what a load's lock held back (a stop's release of
        the last beat, a track, a jump). What still finds the lock taken
        waits for the next block. */
    void takeOwedChanges();
    /** The notes of the current track that no string can reach at their written
        pitch (a track tuned beyond the string tuners), for the user; empty when none. */
    juce::String describeUnplayedNotes() const;
    /** describeUnplayedNotes the first time it is asked for the current track
        of the song, empty afterwards: a host says it once per track. */
    juce::String takeUnplayedReport();
    /** Why the last track chosen was refused ("Track 3 cannot be played: ..."); empty after a good choice. */
    juce::String getRefusal() const;

    bool hasSong() const { return numTracks.load() > 0; }
    /** A song whose chosen track the player can play (not one it refused). */
    bool canPlay() const { return chosenTrack.load() >= 0; }
    /** Whether the track chosen last was refused: it stays chosen, with nothing to play or show. */
    bool refusesCurrentTrack() const { return refusal.load() != nullptr; }
    /** Any thread, without a lock. */
    int getNumMeasures() const { return measureCount.load(); }
    int getNumBeats (int measure) const;
    /** A beat's share of its measure's length (1.0 = the whole measure), as it
        plays: with the song's triplet feel, the first of a pair takes two
        thirds of the pair. */
    double getBeatShare (int measure, int beat) const;
    /** Whether a measure of the current track carries a marker text (on the
        clocks' thread: false while a load holds the song, which it moves to its start). */
    bool measureHasMarker (int measure) const;

    // The player's start and stop (the clocks' thread). turnOn also puts the
    // module driver on the instrument's running list; turnOff takes it off.
    // The clock starts and stops at once; what they do to the song's state
    // waits, while a load holds the song, for the first frame or block that gets it.
    void turnOn (double step, double multiplier, double* quartersPerFrame, double startQuarter,
                 bool hitAtStart, bool autoDelete, bool followHost);
    void turnOff();
    void setPpqStart (double hostPosition);
    /** While the host stands (audio thread): moves to the beat that starts
        at `fraction` of bar `bar` of the host, or to the bar's start (or the
        next one's) within a 200th of a bar; true when it moved. A block
        that finds the song taken by a load looks again at the next block. */
    bool followStandingHost (int bar, double fraction);

    /** One engine frame: the beat, then the effect modules. */
    bool tick() override;
    /** One engine frame of the driver (audio thread): true once the player
        was stopped through the base class and the driver may leave the list. */
    bool tickModules();

    /** Writes the current track as a MIDI file in the maker folder's
        "Temp Mid Tab" folder and returns its path; empty when there is
        nothing to write or the file cannot be written. */
    juce::String generateFile() override;
    /** The export of the current track, for the file and for tests. */
    juce::MidiMessageSequence renderMidi();

    // Used by the beat playback and the effect modules (audio thread).
    void simpleNoteOn (const KVTabNote& note);
    void sendNote (int type, int stringIndex, int fret, int velocity, int groupId = -1, float attackOffset = 0.0f);
    void sendMidiNote (int status, int note, int velocity);
    void setParameter (int id, float value);
    int playedVelocity (int tabVelocity, int* beforeClamp = nullptr) const;
    int getCapo() const { return track != nullptr ? track->capo : 0; }
    int getStringCount() const { return track != nullptr ? (int) track->strings.size() : 6; }

    // Settings, written by the parameter dispatch (any thread), read on the audio thread.
    std::atomic<bool> loop { false };                // "T-Loop Toggle"
    std::atomic<float> velocityProportion { 100.0f };  // "T-Vel Prop", percent
    std::atomic<int> velocityHumanise { 0 };         // "T-Vel Hum"
    std::atomic<int> swing { 0 };                    // "T-Swing", +- song ticks
    std::atomic<int> strumTimeProportion { 100 };    // "T-Strum T Prop", percent
    std::atomic<bool> strumTimeFixed { false };      // "T-Fixed by Strum"
    std::atomic<int> strumTimeMs { 29 };             // "S-Strum Time"
    KVTabMidiExporter::Settings exportSettings;      // message thread
    std::atomic<const char*> refusal { nullptr };    // set by selectTrack (any thread), a static text
    std::atomic<int> refusedTrack { -1 };
    std::atomic<int> numTracks { 0 };               // of the current song; set before the track parameter is

    KVTabSong* song = nullptr;      // owned through ownedSong, never changed once loaded; replaced under songLock
    bool fourStringMode = false;
    KVRelaxedValue<int32_t> currentTrackIndex { 0 };   // written under songLock; the page and the audio thread read it
    // The position is the clocks' thread's (a load sets it under songLock);
    // the page and the tab navigation read it from their own threads.
    KVRelaxedValue<int32_t> measureIndex { 0 };   // next position
    KVRelaxedValue<int32_t> beatIndex { 0 };
    bool changed = false;           // raised after every change of position (audio thread; read by the editor timer)
    KVPluginExtAPI* pluginApi;

    // Position (audio thread; the page reads it).
    KVRelaxedValue<int32_t> lastMeasure { -1 };
    KVRelaxedValue<int32_t> lastBeatIndex { -1 };
    KVRelaxedValue<bool> positionPending { false };
    int32_t orderIndex = 0;         // entry of the song's playing order holding measureIndex
    int32_t lastOrderIndex = -1;

protected:
    bool onHit() override;

private:
    /** What a stop does besides releasing the last beat (no lock needed). */
    void stopSounding();
    /** A stop's release of the last beat and its ringing strings (songLock held). */
    void releaseLastBeat();
    /** What a start does to the position, the modules and the settings (songLock held). */
    void startSounding();
    /** A stop's release of the last beat, then a start's setting up, owed since a load held songLock (songLock held). */
    void finishOwed();
    /** selectTrack with songLock held. */
    bool chooseTrack (int index);
    /** Hands a jump to the clocks' next block start; false when it cannot be told. */
    bool offerJump (int measure, int beat, int nearEntry);
    /** One engine frame of the effect modules, which the player ticks itself;
        framePosition is the player's quarter at this frame. */
    void runModules (double framePosition);
    void beatOn();
    void beatOff();
    void restBeat (const KVTabBeat& b, const KVTabBeat* p);
    /** Strums the given notes of beat b (its first voice's, or its second voice's where the first rests). */
    void strum (const KVTabBeat& b, const KVTabBeat* p, const std::vector<KVTabNote>& notes);
    void pickNotes (const KVTabBeat& b);
    bool soundsAsWritten (const KVTabNote& n) const;
    /** Whether a string reaches the note (the fingering leaves -1 where none does). */
    bool reachable (const KVTabNote& n) const;
    void raiseFlag (int flag);
    double advance();
    /** Where the first voice plays next after beat `beat` of measure `measure`,
        played at entry `entry` of the playing order: the measure, beat and
        entry, and the song's quarters from the one beat to the other; a beat
        of -1 when the song ends first (quarters up to its end). */
    struct Following
    {
        int32_t measure, beat, entry;
        double quarters;
    };
    Following following (int measure, int beat, int entry) const;
    bool songEnd();
    void timeNextHit();
    int tickOf (int measure, const KVTabBeat& b) const;
    int measureLength (int measure) const;
    double graceLead (const KVTabBeat& b) const;
    void restoreArticulation (const KVTabBeat& b);
    void slideToNext (const KVTabBeat& b, const KVTabNote& n);
    void playSecondVoice (const KVTabBeat& b);
    bool continuesTie (const KVTabNote& n) const;
    /** Whether beat `next` continues the tie that note n starts (a tied note on its string and fret). */
    static bool tieCarriedInto (const KVTabNote& n, const KVTabBeat* next);
    void releaseLetRing (int stringIndex, int type);
    void setTuners();
    void dropModules();
    /** Starts a module whose first hit falls `songQuarters` quarters of the song after the beat being played. */
    void addModule (std::unique_ptr<KVTabModule> module, double songQuarters);
    /** A length in quarters of the song at the beat being played, in the host's quarters. */
    double hostQuarters (double songQuarters) const;
    KVTabBeat* beatAt (int measure, int beat) const;
    const KVTabBeat* beatAfter (int measure, int beat) const;
    double tiedLength (const KVTabBeat& b) const;
    /** Whether a rest the score leaves unwritten (the rest of an incomplete
        measure, an empty measure, a gap between beats) follows the beat being played. */
    bool restFollows (const KVTabBeat& b) const;
    /** Ends the last beat's notes that a natural harmonic replaces on their
        string, or that replace one, before the beat's notes start. */
    void endBeforeHarmonicChange (const KVTabBeat& b);
    /** Ends the beat's notes at its written length when a rest follows it. */
    void endAtWrittenLength (const KVTabBeat& b);
    static double beatLength (const KVTabBeat& b);
    void makeTrackCurrent (int index, int measure);
    /** Moves to a beat (the clocks' thread, songLock held). */
    bool moveToBeat (int measure, int beat, int nearEntry);
    /** The beat a standing host's position names, or measure -1 (songLock held). */
    std::pair<int, int> beatAtHostPosition (int bar, double fraction) const;

    /** A song as read, with what the guitar cannot play of each track:
        never changed once loaded, so any thread may read it through a shared pointer. */
    struct LoadedSong
    {
        KVTabSong song;
        std::vector<std::vector<KVTabFingering::Unplayed>> unplayedNotes;   // per track
    };
    /** The song as published to the page, and its current track (-1: none or refused). */
    std::shared_ptr<const LoadedSong> publishedSong (int& trackIndex) const;

    KVInstrument* instrument;
    KVVodivuzi* strummer = nullptr;
    KVPluginController* controller = nullptr;
    std::shared_ptr<LoadedSong> ownedSong;   // what song points into; replaced under songLock
    KVTabSongForm form;             // the song's playing order and tempo map; replaced with the song
    mutable juce::CriticalSection songLock; // guards song, track, the modules and the position against a load
                                            // (recursive); the only lock the player takes besides publishedLock,
                                            // and the audio thread only tries it
    mutable std::mutex publishedLock;       // held for a pointer's copy; never taken by the audio thread
    std::shared_ptr<const LoadedSong> published;   // under publishedLock: the song the page reads
    std::vector<bool> unplayedReported;     // under publishedLock, per track: takeUnplayedReport has given its notes
    std::atomic<int> chosenTrack { -1 };    // written under songLock: the current track of `published`, -1 for none
    bool modulesBehindHost = false;         // audio thread: a block start found songLock taken; the modules
                                            // follow the host at the next frame that gets it
    std::atomic<int> measureCount { 0 };    // written under songLock: the current track's measures (0: none)
    std::atomic<int> owedTrack { -1 };      // a track chosen while a load held songLock, -1: none; a load clears it
    std::atomic<uint64_t> owedJump { 0 };   // a jump for the next block start (packed, 0: none; any thread)
    bool startOwed = false;                 // clocks' thread: a start whose setting up waits for songLock
    bool stopOwed = false;                  // clocks' thread: a stop whose last beat's release waits for songLock
    KVTabTrack* track = nullptr;
    KVTabBeat* nextBeat = nullptr;
    KVTabBeat* lastBeat = nullptr;
    double* increment = nullptr;    // the time base's quarters per frame
    std::array<KVTabNoteEffect, 6> stringEffects;
    std::array<std::vector<KVTabNote>, 6> letRingNotes;
    std::array<int, 6> tiedFret {{ -1, -1, -1, -1, -1, -1 }};   // per string: the fret a tie carries into the next beat
    std::array<int, 6> slidingTo {{ -1, -1, -1, -1, -1, -1 }};  // per string: the fret a slide of the beat played reaches at the next beat
    std::array<int, 6> slidIn {{ -1, -1, -1, -1, -1, -1 }};     // per string: the fret the beat being played was slid into
    double onsetHit = 0.0;          // where (in clock intervals) the beat last played is written
    std::array<uint64_t, 6> startedNow {};   // per string: the played frets the beat being started has sounded (bit per fret)
    std::array<int, 6> endedEarly {{ -1, -1, -1, -1, -1, -1 }};   // per string: the last beat's fret the beat being started ended itself
    bool startingBeat = false;      // beatOn is sounding a beat: its note-ons are noted in startedNow
    std::vector<std::unique_ptr<KVTabModule>> modules;   // audio thread
    KVTabModuleDriver driver { *this };
    bool releaseAfterSwap = false;  // a new song arrived while playing (audio thread consumes)
};
