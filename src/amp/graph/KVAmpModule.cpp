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
    if (instrument != nullptr && instrument->ampRack == this)
        instrument->ampRack = nullptr;
}

void KVAmpModule::finishSetup (const std::vector<AmpProcessor*>& headNodes, SwitchableAmpProcessor* board)
{
    room = std::make_unique<KVRoomEffect>();
    heads = std::make_unique<SwitchableNodes> (headNodes);
    micCab1 = std::make_unique<KVMicCab>();
    micCab2 = std::make_unique<KVMicCab>();

    addSubProcessor (board);
    addSubProcessor (heads.get());
    addSubProcessor (directChannel.get());
    addSubProcessor (micCab1.get());
    addSubProcessor (micCab2.get());
    addSubProcessor (room.get());

    heads->setActiveNode (0);
    rackLeft.assign ((size_t) maxFrame, 0.0f);
    rackRight.assign ((size_t) maxFrame, 0.0f);
    micCab1->setOn (true);

    fade.seconds = fadeSeconds;
    fade.length = (int) (fade.sampleRate * fadeSeconds);
    fade.setSampleRate (fade.sampleRate);
    pedalBoard = board;
}

MixableChannel& KVAmpModule::getChannel (int channel)
{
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

void KVAmpModule::selectHead (int index)
{
    const int clamped = std::clamp (index, 0, heads->getNumNodes() - 1);
    waitingHead.store (-1);
    ampType.store (clamped);
    heads->setActiveNode (clamped);
}

void KVAmpModule::selectHeadWhenReady (int index, int maxWaitFrames)
{
    const int clamped = std::clamp (index, 0, heads->getNumNodes() - 1);
    waitingHead.store (-1);
    if (clamped == ampType.load())
        return;
    if (heads->getNode (clamped)->isReadyToPlay())
    {
        selectHead (clamped);
        return;
    }
    waitFramesLeft = maxWaitFrames;
    waitingHead.store (clamped);
}

void KVAmpModule::followWaitingHead (int n)
{
    const int waiting = waitingHead.load();
    if (waiting < 0)
        return;
    // The switch's first blocks would cost a multiple of a steady one while
    // the head is not ready; past the wait (its tables are being computed)
    // it plays as it can, but never before it is built: the head playing
    // plays on until then.
    const auto* head = heads->getNode (waiting);
    if (head->isReadyToPlay() || (waitFramesLeft <= 0 && head->isBuilt()))
        selectHead (waiting);
    else
        waitFramesLeft = std::max (0, waitFramesLeft - n);
}

//==============================================================================
void KVAmpModule::processFrame (int n, float* const* io)
{
    followWaitingHead (n);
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

void KVAmpModule::runRack (int n, float* const* dry, float* const* out)
{
    std::copy (dry[0], dry[0] + n, rackLeft.data());
    std::copy (dry[1], dry[1] + n, rackRight.data());
    float* const rack[2] = { rackLeft.data(), rackRight.data() };

    directChannel->preprocess (n, dry);
    pedalBoard->process (n, rack);
    heads->process (n, rack);
    micCab1->preprocess (n, rack);
    micCab2->preprocess (n, rack);
    room->preprocess (n, rack);
    doMix (n, out);
}

void KVAmpModule::doMix (int n, float* const* out)
{
    juce::FloatVectorOperations::clear (out[0], n);
    juce::FloatVectorOperations::clear (out[1], n);
    micCab1->process (n, out);
    micCab2->process (n, out);
    room->process (n, out);
    directChannel->process (n, out);

    takeOverPan();
    volume.setTargetValue (requestedVolume.load (std::memory_order_relaxed));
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
    if (fs == sampleRate)
        return;
    pedalBoard->setSampleRate (fs);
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
