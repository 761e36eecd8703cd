#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVGroup.h"
#include "engine/KVVoice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class KVInstrument;
class KVSample;
class KVSamplePool;

/** The instrument's voice pool: owns the voices, keeps the active ones in
    start order, starts notes (allocation and stealing) and releases them.

    The pool only grows: voices once built stay until the module goes, and a
    smaller voice count only lets notes take fewer of them, so that changing
    the count on the audio thread never builds or deletes a voice. New voices
    are built off the audio thread (reserveVoices) and published whole.

    Audio thread: configVoices, noteOnHelper, setVoiceCount, the listener
    call. initVoices, reInitVoices and the destructor run while processing is
    suspended; they suspend the disk thread themselves while voices are
    deleted. */
class KVAudioModule : public KVVoice::Listener
{
public:
    static constexpr int maxVoicesLimit = 256;
    static constexpr int maxExtraLayers = 5;

    KVAudioModule (KVInstrument* instrument, KVSamplePool* pool);
    ~KVAudioModule() override;

    /** Builds the voices of the instrument's voice count, of the kind asked. */
    void initVoices (bool diskStreaming);
    /** Deletes every voice and builds the pool anew (after the kind of voice changed). */
    void reInitVoices();

    /** Builds voices until the pool holds n (at most maxVoicesLimit) of the
        instrument's kind; a pool of the other kind is built anew (processing
        suspended). Any thread but the audio thread, while processing goes on:
        a voice is usable once built. */
    void reserveVoices (int n);

    /** The number of voices notes may take, of those built: every voice is
        reset first, as a rebuilt pool starts. Never allocates. Audio thread,
        or with processing suspended. */
    void setVoiceCount (int n);

    /** Acts on message types 0 to 5; every other type is ignored. */
    void configVoices (KVCtrlMsg& msg);

    /** Starts one voice for one layer; the sample found, or null. */
    KVSample* noteOnHelper (KVCtrlExt& note, int layerType, int layerIndex, KVSample* mainSample);

    /** Active voices of the message's group in one layer, in active order
        (written into out, which keeps its capacity). */
    void findVoicesOnString (const KVCtrlMsg& msg, bool layerType, int layerIndex, std::vector<KVVoice*>& out) const;

    void onVoiceReset (KVVoice* voice) override;

    /** Fades every active voice out within KVVoice::silenceFadeSeconds (audio thread). */
    void fadeOutAll();

    /** Releases and resets every active voice at once and empties the active list. */
    void resetAllVoices();

    /** Drops voices that ended from the active list, keeping the order (render loop). */
    void removeEndedVoices();

    /** Disk thread, under the pass lock: serves every streamed voice. */
    void serveDiskRequests();

    /** Closes the sample files the streamed voices hold open. Call with the
        disk thread suspended, before a database is removed. */
    void closeStreamFiles();

    /** Rebuilds the cached database names after the selected database changed.
        Not on the audio thread (allocates). */
    void refreshDatabaseNames();

    /** Sizes this module's own round robin for every cycle loaded so far and
        starts it from the first take. Loading thread, processing suspended. */
    void sizeCyclePositions();

    /** Starts every cycle's round robin from the first take again (no allocation). */
    void resetCyclePositions();

    /** Any thread: the next note starts every cycle's round robin and the
        cycle counter from the first take again (both audio-thread state). */
    void requestCycleReset() { cycleResetRequested.store (true); }

    const std::vector<KVVoice*>& getActiveVoices() const { return activeVoices; }
    /** The voices notes may take now: the voice count, or fewer while the
        voices it asks for are still being built. */
    int getVoiceCount() const { return std::min (wantedCount.load(), builtCount.load()); }
    int getBuiltVoiceCount() const { return builtCount.load(); }
    /** The round robin of cycle mode 1 starts again from the first take. Audio thread. */
    void resetCycleCounter() { cycleCounter = 0; }
    int getCycleCounter() const { return cycleCounter; }
    KVVoice* getVoice (int slot) const { return voices[(size_t) slot]; }

private:
    void deleteVoices();
    KVVoice* findFreeVoice() const;
    KVVoice* chooseVoiceToSteal() const;
    void releaseNote (const KVCtrlMsg& msg, int layerType, int layerIndex);
    void releaseString (const KVCtrlMsg& msg, int layerType, int layerIndex);
    bool matches (const KVVoice* voice, const KVCtrlExt& note, int layerType, int layerIndex) const;
    void shortRelease (KVVoice* voice);
    const std::string& databaseFor (int groupId, int layerIndex);

    KVInstrument* instrument;
    KVSamplePool* samplePool;
    std::array<KVVoice*, maxVoicesLimit> voices {};   // the first builtCount are built
    std::atomic<int> builtCount { 0 };                // raised once a voice is complete (builder thread)
    std::atomic<int> wantedCount { 0 };               // the voice count (audio thread)
    bool builtStreaming = true;                       // the kind of the voices built; guarded by buildLock
    std::mutex buildLock;                             // builders among themselves
    int cycleCounter = 0;
    std::atomic<bool> cycleResetRequested { false };
    std::vector<KVCyclePosition> cyclePositions;    // by cycle serial; audio thread, sized by the loading thread
    std::vector<KVVoice*> activeVoices;             // audio thread
    bool voiceEnded = false;                        // audio thread: a voice was reset since the last sweep
    std::vector<KVVoice*> stringVoices;             // audio thread; scratch of releaseString
    std::string namesFor;                           // the selected database the names below were built for
    std::array<std::string, maxExtraLayers + 1> selectedNames;   // name, name + "Com1".."Com5"
    std::array<std::string, maxExtraLayers + 1> commonNames;
};
