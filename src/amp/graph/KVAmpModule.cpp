/*
 * Runs stereo blocks through the amplifier rack: a head with its board feeds two microphone
 * cabinets and a room, a direct channel takes the dry input, and doMix gathers the four and
 * applies pan and volume. processFrame crossfades between the rack and the dry signal when the
 * rack goes on or off. The heads share two boards, so a new head takes the one that is not
 * playing. finishSetup must come before head selection and processing, since it creates the nodes
 * they use.
 */
#include "amp/graph/KVAmpModule.h"
#include "engine/KVInstrument.h"

#include <algorithm>

const juce::StringArray KVAmpModule::ampTypeStrings_ { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };

KVAmpModule::KVAmpModule (KVInstrument* inst)
    : instrument (inst)
{
    if (instrument != nullptr)
        instrument->ampRack = this;
    directChannel = std::make_unique<KVDI>();
    // Takes its one-sample delay over now; later rates arrive with the rack's.
    directChannel->setSampleRate (sampleRate);
}

KVAmpModule::~KVAmpModule()
{
    // Another module may have registered with the instrument since; the check keeps this one from
    // clearing that entry.
    if (instrument != nullptr && instrument->ampRack == this)
        instrument->ampRack = nullptr;
}

void KVAmpModule::finishSetup (const std::vector<AmpProcessor*>& headNodes, SwitchableAmpProcessor* firstBoard,
                               SwitchableAmpProcessor* secondBoard)
{
    room = std::make_unique<KVRoomEffect>();
    std::vector<AmpProcessor*> chainNodes;
    for (auto* head : headNodes)
    {
        // The pointers given to heads stay valid while chains grows: the vector moves the
        // unique_ptrs, not the chain objects.
        chains.push_back (std::make_unique<KVHeadChain> (*head));
        chainNodes.push_back (chains.back().get());
    }
    heads = std::make_unique<SwitchableNodes> (chainNodes);
    micCab1 = std::make_unique<KVMicCab>();
    micCab2 = std::make_unique<KVMicCab>();

    boards = { firstBoard, secondBoard };
    addSubProcessor (firstBoard);
    addSubProcessor (secondBoard);
    addSubProcessor (heads.get());
    addSubProcessor (directChannel.get());
    addSubProcessor (micCab1.get());
    addSubProcessor (micCab2.get());
    addSubProcessor (room.get());

    // Only the first head gets a board here; the others receive theirs in pairWithBoard when they
    // are chosen.
    chain (0).setBoard (firstBoard);
    heads->setActiveNode (0);
    rackLeft.assign ((size_t) maxFrame, 0.0f);
    rackRight.assign ((size_t) maxFrame, 0.0f);
    micCab1->setOn (true);

    fade.seconds = fadeSeconds;
    fade.length = (int) (fade.sampleRate * fadeSeconds);
    fade.setSampleRate (fade.sampleRate);
}

MixableChannel& KVAmpModule::getChannel (int channel)
{
    // An index out of range is clamped to the nearest channel, not rejected.
    switch (std::clamp (channel, 0, (int) numChannels - 1))
    {
        case mic1Channel: return *micCab1;
        case mic2Channel: return *micCab2;
        case roomChannel: return *room;
        default:          return *directChannel;
    }
}

void KVAmpModule::setHostBlockSize (int frames)
{
    micCab1->getCabinet().setHostBlockSize (frames);
    micCab2->getCabinet().setHostBlockSize (frames);
    room->setHostBlockSize (frames);
}

void KVAmpModule::settleResponses()
{
    micCab1->settle();
    micCab2->settle();
    room->settle();
}

SwitchableAmpProcessor* KVAmpModule::getPlayingBoard() const
{
    const int playing = heads->getPlayingIndex();
    return playing >= 0 ? chains[(size_t) playing]->getBoard() : nullptr;
}

void KVAmpModule::pairWithBoard (int head)
{
    auto* playingBoard = getPlayingBoard();
    if (head == heads->getPlayingIndex() || playingBoard == nullptr)
    {
        // The head plays on through its own board; before any head played
        // nothing is heard to crossfade from, and the chosen board serves.
        if (chain (head).getBoard() == nullptr || playingBoard == nullptr)
            chain (head).setBoard (boards[(size_t) chosenBoard.load()]);
        chosenBoard.store (getBoardIndex (chain (head).getBoard()));
        return;
    }
    // With boards 0 and 1, playing on 1 leaves 0 as the spare. If the chosen board is the one
    // playing, its settings are copied to the spare, so the new head starts from them while the
    // old one keeps its own board.
    const int spare = 1 - getBoardIndex (playingBoard);
    if (chosenBoard.load() != spare)
    {
        copyBoardSettings (chosenBoard.load(), spare);
        chosenBoard.store (spare);
    }
    chain (head).setBoard (boards[(size_t) spare]);
}

// Withdraws a head change that was asked for but is not playing yet. ampType and chosenBoard go
// back with it, so they name the playing head and its board, and the other board is free again.
void KVAmpModule::keepPlayingHead()
{
    const int playing = heads->getPlayingIndex();
    if (playing < 0 || heads->getActiveIndex() == playing)
        return;
    heads->setActiveNode (playing);
    ampType.store (playing);
    chosenBoard.store (getBoardIndex (chain (playing).getBoard()));
}

void KVAmpModule::selectHead (int index)
{
    const int clamped = std::clamp (index, 0, heads->getNumNodes() - 1);
    // A direct choice drops a head still waiting, which would otherwise take over at a later
    // block.
    waitingHead.store (-1);
    // The board is paired before setActiveNode, so the head has it by the time it can start to
    // play.
    pairWithBoard (clamped);
    ampType.store (clamped);
    heads->setActiveNode (clamped);
}

void KVAmpModule::selectHeadWhenReady (int index)
{
    const int clamped = std::clamp (index, 0, heads->getNumNodes() - 1);
    waitingHead.store (-1);
    const bool ready = heads->getNode (clamped)->isReadyToPlay();
    // Two boards: the one playing and the one for the head to come; a third
    // head cannot wait while a second is about to take over.
    if (! ready)
        keepPlayingHead();
    // ampType is read after keepPlayingHead, which may have set it back. With head 0 playing and
    // head 2 waiting, asking for 0 ends here: the wait is already cleared, and pairing points
    // chosenBoard back at head 0's own board.
    if (clamped == ampType.load())
    {
        pairWithBoard (clamped);
        return;
    }
    if (ready)
    {
        selectHead (clamped);
        return;
    }
    // Pairing now lets chosenBoard name the coming head's board while ampType still names the old
    // head. When followWaitingHead later pairs again, the chosen board is already the spare, so
    // settings changed meanwhile are not copied over.
    pairWithBoard (clamped);
    waitingHead.store (clamped);
}

void KVAmpModule::followWaitingHead()
{
    const int waiting = waitingHead.load();
    if (waiting < 0)
        return;
    // A head that is not ready would cost a multiple of a steady block (the
    // double head solves its triodes directly until its tables are in, for
    // seconds when they must be computed): the head playing plays on until
    // it is.
    if (heads->getNode (waiting)->isReadyToPlay())
        selectHead (waiting);
}

//==============================================================================
void KVAmpModule::processFrame (int n, float* const* io)
{
    // Runs ahead of the enabled check, so a waiting head can take over while the rack is off too.
    followWaitingHead();
    // Read once per block, so input and output are metered together or not at all, even if the
    // flag changes midway.
    const bool metering = meteringOn.load (std::memory_order_relaxed) && n > 0;
    if (metering)
    {
        meter (0, io[0], n);
        meter (1, io[1], n);
    }

    if (! fade.isRunning())
    {
        if (! enabled)
        {
            // The first block after the rack is off and the fade has ended clears the content;
            // later blocks skip this.
            if (! resetDone)
            {
                resetDone = true;
                clearContent();
            }
            applyDirectLevel (n, io);
            return;
        }
        runRack (n, io, io);
    }
    else
    {
        // In both directions the copy ends up holding the incoming signal and io the outgoing one,
        // and the fade writes its result to io.
        std::copy (io[0], io[0] + n, frameLeft.data());
        std::copy (io[1], io[1] + n, frameRight.data());
        float* const dry[2] = { frameLeft.data(), frameRight.data() };
        if (enabled)
        {
            // Fading in: the rack's output is the incoming signal.
            runRack (n, dry, dry);
            applyDirectLevel (n, io);
            fade.process (n, dry, io);
        }
        else
        {
            // Fading out: the dry copy is the incoming signal.
            runRack (n, io, io);
            applyDirectLevel (n, dry);
            fade.process (n, dry, io);
        }
    }

    if (metering)
    {
        meter (2, io[0], n);
        meter (3, io[1], n);
    }
}

void KVAmpModule::applyDirectLevel (int n, float* const* io) const
{
    if (directLevel == 1.0f)
        return;
    juce::FloatVectorOperations::multiply (io[0], directLevel, n);
    juce::FloatVectorOperations::multiply (io[1], directLevel, n);
}

// dry and out may be the same buffers, as in processFrame without a fade. The direct channel must
// therefore read dry before doMix clears out. n must not exceed maxFrame, the size of the rack
// buffers.
void KVAmpModule::runRack (int n, float* const* dry, float* const* out)
{
    std::copy (dry[0], dry[0] + n, rackLeft.data());
    std::copy (dry[1], dry[1] + n, rackRight.data());
    float* const rack[2] = { rackLeft.data(), rackRight.data() };

    directChannel->preprocess (n, dry);
    heads->process (n, rack);   // each head through its board
    micCab1->preprocess (n, rack);
    micCab2->preprocess (n, rack);
    room->preprocess (n, rack);
    doMix (n, out);
}

void KVAmpModule::doMix (int n, float* const* out)
{
    // Without this, input still lying in out would stay in the mix when both are the same buffers.
    juce::FloatVectorOperations::clear (out[0], n);
    juce::FloatVectorOperations::clear (out[1], n);
    micCab1->process (n, out);
    micCab2->process (n, out);
    room->process (n, out);
    directChannel->process (n, out);

    takeOverPan();
    volume.setTargetValue (requestedVolume.load (std::memory_order_relaxed));
    // One factor per channel serves the whole block only while neither pan nor volume moves:
    // volume 0.5 and left gain 0.8 give 0.4.
    if (! panRamping() && ! volume.isSmoothing())
    {
        const float gainLeft = volume.getTargetValue() * leftGain.getTargetValue();
        const float gainRight = volume.getTargetValue() * rightGain.getTargetValue();
        if (gainLeft != 1.0f)
            juce::FloatVectorOperations::multiply (out[0], gainLeft, n);
        if (gainRight != 1.0f)
            juce::FloatVectorOperations::multiply (out[1], gainRight, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float v = volume.getNextValue();
        out[0][i] *= leftGain.getNextValue() * v;
        out[1][i] *= rightGain.getNextValue() * v;
    }
}

void KVAmpModule::setSampleRate (float fs)
{
    // An unchanged rate leaves everything as it is, sounding content included. Otherwise reset
    // comes last, when the nodes, fade and ramps already have the new rate.
    if (fs == sampleRate)
        return;
    boards[0]->setSampleRate (fs);
    boards[1]->setSampleRate (fs);
    directChannel->setSampleRate (fs);
    heads->setSampleRate (fs);
    micCab1->setSampleRate (fs);
    micCab2->setSampleRate (fs);
    room->setSampleRate (fs);

    setMeterRate (fs);
    fade.setSampleRate (fs);
    setPanRampRate (fs);
    setVolumeRampRate (fs);

    sampleRate = fs;
    reset();
}
