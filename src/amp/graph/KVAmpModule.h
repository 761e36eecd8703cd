#pragma once

#include "amp/graph/AmpHistory.h"
#include "amp/graph/KVDI.h"
#include "amp/graph/KVHeadChain.h"
#include "amp/graph/KVMicCab.h"
#include "amp/graph/KVRoomEffect.h"
#include "amp/graph/Panning.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/SwitchableNodes.h"
#include "amp/graph/VolCtrl.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class KVInstrument;

/** The amplifier rack framework: a pedal board and a set of heads feed two
    microphone cabinets and a room; a direct channel takes the dry input. The
    four channels are summed with a rack-wide pan and volume, and the whole
    rack fades against the dry signal over 0.4 s when switched on or off.

    The pedal board goes with the head: a head's choice brings pedal
    settings, which are heard with that head only. The rack keeps two boards;
    the head playing plays through one, and a head chosen to follow it is
    paired with the other, which takes the settings of the chosen head (see
    getPedalBoard) while the old head plays on through its own, unchanged.
    The head switch then crossfades old board and head to new board and head.

    Threads: process runs on the audio thread; the setters (on/off, pan,
    volume, head, channel controls) may come from the parameter thread and are
    taken over at the next frame. setSampleRate and reset belong to the owner
    while the audio is stopped. */
class KVAmpModule : public SwitchableAmpProcessor, public Panning, public MixableChannelGain, public AmpHistory
{
public:
    static const juce::StringArray ampTypeStrings_;
    static constexpr int numHeads = 6;
    static constexpr float fadeSeconds = 0.4f;

    /** Mixer channel numbers, in the order the mixer shows them. */
    enum Channel { mic1Channel = 0, mic2Channel = 1, roomChannel = 2, diChannel = 3, numChannels = 4 };

    ~KVAmpModule() override;

    using SwitchableAmpProcessor::process;
    void setSampleRate (float fs) override;
    /** The longest block the rack is run with, for the convolutions' layout;
        while no block runs. */
    void setHostBlockSize (int frames);
    /** While no block runs (off the audio thread): the cabinets, microphones
        and room chosen so far are what the next block plays, each response
        built here rather than faded in over the first blocks. */
    void settleResponses();
    virtual void updateDB() = 0;

    /** Clamps to the heads there are, remembers the index and switches to it
        with the board of the head's choice; a head waiting from
        selectHeadWhenReady is dropped. The thread that chooses heads: the
        audio thread while audio runs, else the owner. */
    void selectHead (int index);
    /** Audio thread: as selectHead once the head reports ready
        (isReadyToPlay: it plays at its usual cost, the double head with its
        triode tables in place); the head playing plays on meanwhile, through
        its own board. At once for a ready head; a later choice replaces a
        head still waiting, and a switch asked for in the same block and not
        begun gives way to the head playing. */
    void selectHeadWhenReady (int index);
    /** The head waiting to be switched to, or -1. */
    int getWaitingHead() const { return waitingHead.load(); }
    /** The head last selected through selectHead; -1 until then. */
    int getAmpType() const { return ampType.load(); }

    /** The gain of the dry signal while the rack is off (and on its side of
        the on/off crossfade): an instrument may feed the rack hotter than a
        direct signal should leave it. The direct channel takes its own level
        (KVDI::setInputLevel). 1 by default; set before the audio starts. */
    void setDirectLevel (float gain) { directLevel = gain; }

    /** The heads, each with the board it plays through (KVHeadChain):
        readiness, building and rate are the heads'. */
    SwitchableNodes& getHeads() { return *heads; }
    KVDI& getDirectChannel() { return *directChannel; }
    KVMicCab& getMicCab (int which) { return which == 0 ? *micCab1 : *micCab2; }
    KVRoomEffect& getRoom() { return *room; }
    /** Channel by mixer number (see Channel). */
    MixableChannel& getChannel (int channel);
    /** The board of the head chosen last: the one to set a pedal on. While a
        chosen head waits, it is not the board heard (the head playing keeps
        its own) until that head takes over. */
    SwitchableAmpProcessor& getPedalBoard() { return *boards[(size_t) chosenBoard.load()]; }
    /** The board the head playing now plays through; null before any played. */
    SwitchableAmpProcessor* getPlayingBoard() const;

protected:
    /** Base parts, registration with the instrument and the direct channel. */
    explicit KVAmpModule (KVInstrument* instrument);

    /** Room, head set over the given heads (not owned), cabinets, children,
        head 0, cabinet 1 on, the rack fade time and the two pedal boards
        (not owned; alike, the first in play). */
    void finishSetup (const std::vector<AmpProcessor*>& headNodes, SwitchableAmpProcessor* firstBoard,
                      SwitchableAmpProcessor* secondBoard);

    /** Gives the board `to` every setting of the board `from` (the board
        a chosen head brings starts from the one playing). */
    virtual void copyBoardSettings (int from, int to) = 0;
    int getBoardIndex (const SwitchableAmpProcessor* board) const { return board == boards[1] ? 1 : 0; }

    using SwitchableAmpProcessor::processFrame;
    void processFrame (int n, float* const* io) override;

private:
    /** Frame start: switches to the waiting head once it is ready. */
    void followWaitingHead();
    /** Gives the head the board it plays through from its takeover: its own
        while it plays, else the one the head playing does not use, which
        becomes the chosen board (taking the settings of the board chosen
        before if it was not). */
    void pairWithBoard (int head);
    /** A switch asked for and not begun gives way to the head playing. */
    void keepPlayingHead();
    KVHeadChain& chain (int head) { return *chains[(size_t) head]; }
    /** The rack's output for the dry input `dry` into `out` (may be `dry`). */
    void runRack (int n, float* const* dry, float* const* out);
    void doMix (int n, float* const* out);
    void applyDirectLevel (int n, float* const* io) const;

    std::unique_ptr<KVDI> directChannel;
    std::vector<std::unique_ptr<KVHeadChain>> chains;
    std::unique_ptr<SwitchableNodes> heads;   // over the chains
    std::unique_ptr<KVMicCab> micCab1, micCab2;
    std::unique_ptr<KVRoomEffect> room;
    std::atomic<int> ampType { -1 };
    std::atomic<int> waitingHead { -1 };
    KVInstrument* instrument;
    std::vector<float> rackLeft, rackRight;
    std::array<SwitchableAmpProcessor*, 2> boards {};
    std::atomic<int> chosenBoard { 0 };   // written by the thread that chooses heads
    float directLevel = 1.0f;
};
