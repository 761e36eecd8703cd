#include "fx/KVReverbV1.h"

#include "KVReverbIRData.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <utility>

const std::array<float, 5> KVReverbV1::levelCompensation { 1.9952623f, 3.9810717f, 3.5481339f, 3.1622777f, 1.0f };
const juce::StringArray KVReverbV1::typeNames { "Room", "Small Hall", "Hall", "Large Hall", "3rd Party" };

namespace
{
float dbGain (float db) { return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f; }

void tuneLowShelf (BiquadFilter& shelf, float rate, float db) { shelf.prepare (RBJFilterType::LowShelf, rate, 160.0f, 0.5f, db); }
void tuneHighShelf (BiquadFilter& shelf, float rate, float db) { shelf.prepare (RBJFilterType::HighShelf, rate, 5000.0f, 0.5f, db); }
} // namespace

KVReverbV1::KVReverbV1()
{
    const std::pair<const char*, int> builtIn[numBuiltIn] = {
        { KVReverbIRData::Room_wav, KVReverbIRData::Room_wavSize },
        { KVReverbIRData::SmallHall_wav, KVReverbIRData::SmallHall_wavSize },
        { KVReverbIRData::Hall_wav, KVReverbIRData::Hall_wavSize },
        { KVReverbIRData::LargeHall_wav, KVReverbIRData::LargeHall_wavSize },
    };
    // Each is read when first chosen: most instances play one room.
    for (const auto& ir : builtIn)
        responses.push_back (std::make_unique<KVIRData> (ir.first, ir.second, reservedLead));
    sendLevel = -9.0f;
    updateOutputGain();
    // The engines are built by the first preparation, at the rate they will
    // run at: an instance a host only inspects never builds them.
}

void KVReverbV1::updateOutputGain()
{
    float g = dbGain (sendLevel + volume);
    if (type >= 0 && type < numBuiltIn)
        g *= levelCompensation[(size_t) type];
    outputGain = g;
}

void KVReverbV1::prepareToPlay (float rate, int maxBlock)
{
    if ((double) rate == spec.sampleRate && (juce::uint32) maxBlock <= spec.maximumBlockSize && ! enginePending.load())
        return;
    work.setSize (2, maxBlock);
    fadingWork.setSize (2, maxBlock);
    inputHistory.setSize ((int) (historySeconds * rate));
    spec.maximumBlockSize = (juce::uint32) maxBlock;
    std::cerr << "prepare to play, sample rate:" << rate << ", max Samples per block:" << maxBlock << std::endl;
    setSampleRate (rate);
}

void KVReverbV1::rateUnits (float rate)
{
    fadeOut.setSampleRate (rate);
    spec.sampleRate = rate;
    crossfadeFrames = std::max (1, (int) std::lround (0.05 * rate));
    // The engine coming in at each frame of the crossfade; the one going out
    // at the mirrored frame. Halfway both play at 0.6: between a linear fade
    // (right for alike responses, 3 dB down for unrelated ones) and an
    // equal-power one (right for unrelated rooms, 3 dB up for alike ones),
    // within 1.6 dB of steady either way.
    const double power = std::log (0.6) / std::log (std::sqrt (0.5));
    crossfadeGains.resize ((size_t) crossfadeFrames + 1);
    for (int i = 0; i <= crossfadeFrames; ++i)
        crossfadeGains[(size_t) i] = (float) std::pow (std::sin (0.5 * juce::MathConstants<double>::pi * i / crossfadeFrames), power);
    preDelaySamples = std::max (0, (int) ((float) (preDelayMs * 0.001) * rate));
    const std::lock_guard<std::mutex> lock (handOverLock);
    middleSlot = middleSlot.load() & 3;
}

void KVReverbV1::setSampleRate (float rate)
{
    // No block runs while the unit is prepared: the engine is built and
    // installed here, so the first block after a preparation always renders
    // it from silence (the same output on every run). An engine handed over
    // at the old rate is dropped.
    rateUnits (rate);
    loadEnginesDirectly = true;
    reload (false, true, true);
    loadEnginesDirectly = false;
    ready = true;
    enginePending = false;
}

void KVReverbV1::rateWithoutEngine (float rate, int maxBlock)
{
    work.setSize (2, maxBlock);
    fadingWork.setSize (2, maxBlock);
    inputHistory.setSize ((int) (historySeconds * rate));
    spec.maximumBlockSize = (juce::uint32) maxBlock;
    rateUnits (rate);
    ready = false;
    engineRequested = false;
    enginePending = true;
}

void KVReverbV1::buildPendingEngine()
{
    if (! enginePending.load())
        return;
    ready = true;
    reload (false, true, true);
    enginePending = false;
}

void KVReverbV1::reload (bool resetShelfFlags, bool sizing, bool shelving)
{
    {
        const std::lock_guard<std::mutex> lock (responseLock);
        if (type < 0 || type >= (int) responses.size())
            return;
        auto& r = decodedResponse (type);
        if (resetShelfFlags)
            r.lowShelfApplied = r.highShelfApplied = false;
        // The lead is counted at the response's own rate: it is resampled
        // with the response to the engine's rate, and so plays as set at
        // every rate.
        r.preDelay = std::min (leadFramesAt (r.getResponseRate()), reservedLead);
        if (sizing)
            r.setRoomSize (roomSize);
        if (shelving)
        {
            tuneShelvesFor (r);
            r.setFilterStatus (lowShelf, bassOn, highShelf, trebleOn);
        }
        if (sizing || shelving)
            noteProcessed();   // a pre-delay alone leaves the response as it was
    }
    loadCurrent();
}

void KVReverbV1::loadCurrent()
{
    if (deferringLoads)
        loadDeferred = true;
    else
        loadIRToConvolver (type);
}

void KVReverbV1::endChanges()
{
    deferringLoads = false;
    if (std::exchange (loadDeferred, false))
        loadIRToConvolver (type);
}

void KVReverbV1::tuneShelvesFor (const KVIRData& r)
{
    // The shelves filter the response at the rate it was recorded at, before
    // it is resampled to the engine's rate: tuned at the engine's rate, their
    // corners fell by the ratio of the two (the treble shelf near 2.3 kHz at
    // 96 kHz instead of 5 kHz).
    tuneLowShelf (lowShelf, r.getResponseRate(), bassGain);
    tuneHighShelf (highShelf, r.getResponseRate(), trebleGain);
}

void KVReverbV1::noteProcessed()
{
    processedShape = { type, roomSize, bassOn, trebleOn, bassGain, trebleGain };
    ++responseGeneration;
}

juce::AudioBuffer<float> KVReverbV1::makeEngineResponse (int t, float& rate, int& lead)
{
    const std::lock_guard<std::mutex> lock (responseLock);
    if (t < 0 || t >= (int) responses.size())
        return {};
    auto& r = decodedResponse (t);
    // An empty response is never loaded: the engine keeps what it has.
    if (r.getNumFrames() <= 0)
        return {};
    lead = std::min (r.preDelay, reservedLead);
    rate = r.getResponseRate();
    return r.copyProcessed (reservedLead - lead);
}

void KVReverbV1::loadIRToConvolver (int t)
{
    float rate = 44100.0f;
    int lead = 0;
    auto response = makeEngineResponse (t, rate, lead);
    if (response.getNumSamples() <= 0)
        return;
    if (loadEnginesDirectly)
    {
        int tailFrames = 0;
        auto built = makeEngine (response, rate, tailFrames);
        installEngine (built, tailFrames);
        fadingEngine.reset();   // no block runs: nothing to fade from
        crossfadePosition = -1;
        engineTails[1] = 0;
    }
    else
    {
        handOver (std::move (response), rate);
    }
    loadedLeadFrames = lead;
    ++responseLoads;
    if (t == type)
        loadedInputs = currentInputs();
    std::cerr << "load ir:" << t << ", predelay samples:" << preDelaySamples << std::endl;
}

std::unique_ptr<PartitionedConvolver> KVReverbV1::makeEngine (const juce::AudioBuffer<float>& response, float rate,
                                                              int& tailFrames) const
{
    auto engine = std::make_unique<PartitionedConvolver> (
        PartitionedConvolver::prepareResponse (response, rate, spec.sampleRate));
    // How long the engine can still sound after its input falls silent: the
    // response, and the partitions its spread-out work runs behind.
    tailFrames = engine->getResponseLength() + 4 * PartitionedConvolver::defaultTailBlock
               + (int) spec.maximumBlockSize;
    return engine;
}

void KVReverbV1::installEngine (std::unique_ptr<PartitionedConvolver>& incoming, int tailFrames)
{
    // The engine played fades out under the new one; the one that was
    // fading (if any) leaves in `incoming`, for a thread that may free it.
    std::swap (fadingEngine, engine);
    std::swap (engine, incoming);
    engineTails[1] = engineTails[0];
    engineTails[0] = tailFrames;
    crossfadePosition = fadingEngine != nullptr ? 0 : -1;
    silentFrames = 0;   // what the engine switched to still holds plays out
}

void KVReverbV1::handOver (juce::AudioBuffer<float>&& response, float rate)
{
    int tailFrames = 0;
    auto built = makeEngine (response, rate, tailFrames);
    const auto fed = warm (*built);
    const std::lock_guard<std::mutex> lock (handOverLock);
    auto& slot = responseSlots[(size_t) handingSlot];
    slot.engine = std::move (built);   // frees an engine the audio thread never took, or one it retired
    slot.tailFrames = tailFrames;
    slot.fedFrom = fed.first;
    slot.fedTo = fed.second;
    handingSlot = middleSlot.exchange (handingSlot | freshResponse) & 3;
}

std::pair<juce::int64, juce::int64> KVReverbV1::warm (PartitionedConvolver& incoming) const
{
    // Input older than the response is long no longer heard through it. What
    // the audio thread adds while this runs is fed after it, a few rounds at
    // most; the rest (a block or two) the audio thread feeds when it takes
    // the engine over.
    const int piece = std::max (1, (int) spec.maximumBlockSize);
    const int reach = std::max (0, std::min (incoming.getResponseLength(), inputHistory.getCapacity() - 4 * piece));
    juce::AudioBuffer<float> scratch (4, piece);
    float* input[2] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
    float* output[2] = { scratch.getWritePointer (2), scratch.getWritePointer (3) };
    juce::int64 to = inputHistory.getWritten();
    const juce::int64 from = std::max<juce::int64> (0, to - reach);
    juce::int64 fed = from;
    for (int round = 0; round < 4 && to - fed > piece / 2; ++round)
    {
        // Never more than the reach a round: an audio thread that runs ahead
        // of this one (a bounce, a slow machine) would otherwise have each
        // round feed more than the one before. What it skips is long past.
        fed = std::max (fed, to - reach);
        feed (incoming, fed, to, input, output, piece);
        fed = to;
        to = inputHistory.getWritten();
    }
    return { from, fed };
}

void KVReverbV1::feed (PartitionedConvolver& target, juce::int64 from, juce::int64 to, float* const* input,
                       float* const* output, int piece) const
{
    for (juce::int64 at = from; at < to; at += piece)
    {
        const int n = (int) std::min<juce::int64> (piece, to - at);
        inputHistory.read (at, n, input);
        target.process (input, output, 2, n);
    }
}

void KVReverbV1::catchUp (PartitionedConvolver& incoming, juce::int64 fedFrom, juce::int64 fedTo)
{
    // An engine warmed on input that a reset has since cleared starts from
    // silence instead. At most a few blocks are fed here: a build held up for
    // longer skips to the latest input.
    const juce::int64 cleared = inputHistory.getClearedAt();
    juce::int64 from = fedTo;
    if (cleared > fedFrom)
    {
        incoming.reset();
        from = std::max (from, cleared);
    }
    const int piece = std::max (1, std::min (fadingWork.getNumSamples(), work.getNumSamples()));
    const juce::int64 to = inputHistory.getWritten();
    float* input[2] = { work.getWritePointer (0), work.getWritePointer (1) };
    float* output[2] = { fadingWork.getWritePointer (0), fadingWork.getWritePointer (1) };
    feed (incoming, std::max (from, to - 2 * piece), to, input, output, piece);
}

void KVReverbV1::takePendingResponse()
{
    if ((middleSlot.load() & freshResponse) == 0)
        return;
    // Taken once the crossfade under way has ended (at most 0.05 s): taking
    // it now would drop the engine fading out mid-fade.
    if (crossfadePosition >= 0 && fadingEngine != nullptr)
        return;
    takenSlot = middleSlot.exchange (takenSlot) & 3;
    auto& slot = responseSlots[(size_t) takenSlot];
    if (slot.engine == nullptr)
        return;
    catchUp (*slot.engine, slot.fedFrom, slot.fedTo);
    installEngine (slot.engine, slot.tailFrames);
}

void KVReverbV1::process (juce::dsp::ProcessContextNonReplacing<float>& context)
{
    const auto& in = context.getInputBlock();
    auto& out = context.getOutputBlock();
    const int channels = (int) juce::jmin<size_t> (2, in.getNumChannels(), out.getNumChannels());
    const int total = (int) juce::jmin (in.getNumSamples(), out.getNumSamples());
    if (channels < 1 || total <= 0)
        return;
    if (! isPrepared())
    {
        out.clear();   // no engine to run yet
        return;
    }

    takePendingResponse();
    switch (fadeCommand.exchange (noFadeChange))
    {
        case startFade:  fadeOut.position = 0; break;
        case cancelFade: fadeOut.position = -1; break;
        default: break;
    }
    if (engineResetRequested.exchange (false))
    {
        if (engine != nullptr)
            engine->reset();
        crossfadePosition = -1;
        engineTails[1] = 0;
        silenced = false;
        inputHistory.clear();   // engines still warming start from silence too
    }

    // Longer blocks than prepared are run in prepared-size pieces, never re-prepared here.
    const int maxBlock = juce::jmax (1, (int) spec.maximumBlockSize);
    for (int start = 0; start < total; start += maxBlock)
    {
        const int n = juce::jmin (maxBlock, total - start);
        auto inPart = in.getSubBlock ((size_t) start, (size_t) n);
        auto outPart = out.getSubBlock ((size_t) start, (size_t) n);

        if (restsOn (inPart, channels, n))
        {
            // Both engines hold silence: a crossfade between them is over.
            crossfadePosition = -1;
            engineTails[1] = 0;
            work.clear (0, n);
            const float* silence[2] = { work.getReadPointer (0), work.getReadPointer (1) };
            inputHistory.write (silence, 2, n);
            outPart.getSubsetChannelBlock (0, (size_t) channels).clear();
            if (historyWanted.load())
                feedHistory (inPart, outPart.getSubsetChannelBlock (0, (size_t) channels), n);
            continue;
        }

        const float gain = outputGain.load();
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (work.getWritePointer (c), inPart.getChannelPointer ((size_t) c), gain, n);
        float* workChannels[2] = { work.getWritePointer (0), work.getWritePointer (1) };
        inputHistory.write (workChannels, channels, n);
        juce::dsp::AudioBlock<float> workBlock (workChannels, (size_t) channels, (size_t) n);
        auto outChannels = outPart.getSubsetChannelBlock (0, (size_t) channels);
        convolve (workBlock, outChannels, channels, n);

        if (fadeOut.position >= 0)
        {
            fadeOut.processStereo (outChannels, n);
            if (fadeOut.position < 0)
                silenced = true;   // stays silent until switched on again
        }
        else if (silenced.load())
        {
            outChannels.clear();
        }
        if (historyWanted.load())
            feedHistory (inPart, outChannels, n);
    }
}

void KVReverbV1::convolve (const juce::dsp::AudioBlock<float>& in, const juce::dsp::AudioBlock<float>& out, int channels, int n)
{
    if (engine == nullptr)
    {
        out.clear();
        return;
    }
    const float* input[2] = { in.getChannelPointer (0), in.getChannelPointer (channels > 1 ? 1 : 0) };
    float* output[2] = { out.getChannelPointer (0), out.getChannelPointer (channels > 1 ? 1 : 0) };
    engine->process (input, output, channels, n);
    if (crossfadePosition < 0 || fadingEngine == nullptr)
        return;

    float* fading[2] = { fadingWork.getWritePointer (0), fadingWork.getWritePointer (1) };
    fadingEngine->process (input, fading, channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
        {
            const int at = std::min (crossfadeFrames, crossfadePosition + i);
            output[c][i] = crossfadeGains[(size_t) at] * output[c][i]
                         + crossfadeGains[(size_t) (crossfadeFrames - at)] * fading[c][i];
        }
    crossfadePosition += n;
    if (crossfadePosition >= crossfadeFrames)
    {
        crossfadePosition = -1;
        engineTails[1] = 0;   // the engine faded out is no longer heard
    }
}

bool KVReverbV1::restsOn (const juce::dsp::AudioBlock<const float>& in, int channels, int n)
{
    // Once the input has been silent for longer than the responses loaded,
    // the engines hold nothing but zeros and could only return silence: they
    // rest until sound arrives, and start it from the same all-zero state.
    // A fade keeps running to its end.
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (in.getChannelPointer ((size_t) c), n);
        peak = std::max ({ peak, -range.getStart(), range.getEnd() });
    }
    if (! (peak <= restLevel))
    {
        silentFrames = 0;
        return false;
    }
    silentFrames = std::min (silentFrames + n, std::numeric_limits<int>::max() - n);
    return fadeOut.position < 0 && silentFrames > std::max (engineTails[0], engineTails[1]);
}

void KVReverbV1::feedHistory (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& out, int n)
{
    const bool stereo = in.getNumChannels() >= 2 && out.getNumChannels() >= 2;
    const int period = history[0].getFramesPerValue();
    for (int i = 0; i < n; ++i)
    {
        history[0].accumulate (in.getSample (0, i));
        history[2].accumulate (out.getSample (0, i));
        if (stereo)
        {
            history[1].accumulate (in.getSample (1, i));
            history[3].accumulate (out.getSample (1, i));
        }
        if (++history[0].frameCounter < period)
            continue;
        history[0].frameCounter = 0;
        for (int r = 0; r < 4; ++r)
            if (stereo || r % 2 == 0)
                history[(size_t) r].insert();
    }
}

void KVReverbV1::setOn (bool on)
{
    if (on == reverbOn.load())
        return;
    reverbOn = on;
    if (on)
        requestEngineReset();
    else
        startFadeOut();
}

void KVReverbV1::startFadeOut()
{
    fadeCommand = startFade;
}

void KVReverbV1::setBassOn (bool on)
{
    if (on == bassOn)
        return;
    bassOn = on;
    if (ready)
        reload (false, false, true);
}

void KVReverbV1::setTrebleOn (bool on)
{
    if (on == trebleOn)
        return;
    trebleOn = on;
    if (ready)
        reload (false, false, true);
}

void KVReverbV1::setType (int t)
{
    if (t == type)
        return;
    type = t;
    updateOutputGain();
    if (ready)
        reload (true, true, true);
}

void KVReverbV1::setRoomSize (int size)
{
    if (size == roomSize)
        return;
    roomSize = size;
    if (ready)
        reload (false, true, bassOn || trebleOn);
}

int KVReverbV1::leadFramesAt (float rate) const
{
    return std::max (0, (int) ((float) (preDelayMs * 0.001) * rate));
}

void KVReverbV1::setPreDelayMs (int ms)
{
    if (ms == preDelayMs)
        return;
    preDelayMs = ms;
    preDelaySamples = std::max (0, (int) ((float) (ms * 0.001) * (float) spec.sampleRate));
    if (ready)
        reload (false, false, false);
}

void KVReverbV1::setBassGain (float db)
{
    if (std::abs (db - bassGain) < 0.001f)
        return;
    bassGain = db;
    if (bassOn)
        reshelve (true);
}

void KVReverbV1::setTrebleGain (float db)
{
    if (std::abs (db - trebleGain) < 0.001f)
        return;
    trebleGain = db;
    if (trebleOn)
        reshelve (false);
}

void KVReverbV1::reshelve (bool lowChanged)
{
    if (! ready)
        return;
    {
        const std::lock_guard<std::mutex> lock (responseLock);
        if (type < 0 || type >= (int) responses.size())
            return;
        auto& r = decodedResponse (type);
        tuneShelvesFor (r);
        r.setFilterCoeff (lowShelf, highShelf, lowChanged);
        noteProcessed();
    }
    loadCurrent();
}

void KVReverbV1::setVolumeDb (float db)
{
    volume = db;
    updateOutputGain();
}

void KVReverbV1::setSendDb (float db)
{
    if (sendLocked.load())
        return;
    sendLevel = db;
    updateOutputGain();
}

juce::Result KVReverbV1::setUserImpulseResponse (const juce::String& path)
{
    userPath = path;
    std::unique_ptr<KVIRData> response;
    juce::String error;
    if (path.isNotEmpty())
    {
        const std::lock_guard<std::mutex> lock (responseLock);
        if (responses.size() > (size_t) numBuiltIn && responses.back()->name.equalsIgnoreCase (path))
            return juce::Result::ok();
    }
    if (path.isNotEmpty())
        response = KVIRData::loadUserFile (juce::File (path), reservedLead, error);

    const std::lock_guard<std::mutex> lock (responseLock);
    if (responses.size() > (size_t) numBuiltIn || response != nullptr)
        ++userResponseChanges;
    responses.resize ((size_t) numBuiltIn);
    if (response != nullptr)
        responses.push_back (std::move (response));
    if (processedShape.type >= numBuiltIn)
        processedShape.type = -1;   // made from the user response replaced here
    ++responseGeneration;
    if (error.isNotEmpty())
    {
        std::cerr << "user impulse response: " << error << std::endl;
        return juce::Result::fail (error);
    }
    return juce::Result::ok();
}

KVIRData& KVReverbV1::decodedResponse (int t)
{
    auto& r = *responses[(size_t) t];
    r.decode();
    return r;
}

KVReverbV1::ResponseInputs KVReverbV1::currentInputs() const
{
    ResponseInputs in;
    in.type = type;
    in.roomSize = roomSize;
    in.preDelaySamples = preDelaySamples;
    in.userResponse = userResponseChanges.load();
    in.bassOn = bassOn;
    in.trebleOn = trebleOn;
    in.bassGain = bassGain;
    in.trebleGain = trebleGain;
    in.rate = spec.sampleRate;
    return in;
}

void KVReverbV1::reapplyCurrent()
{
    // Before the first preparation there is no rate to build an engine at:
    // the preparation builds it from the settings as they are then.
    if (! isPrepared() || enginePending.load())
        return;
    ready = true;
    // A state or preset that left every input of the response as it was (the
    // user response included) keeps the engines: nothing to rebuild.
    if (currentInputs() == loadedInputs)
        return;
    reload (false, true, true);
}

juce::AudioBuffer<float> KVReverbV1::copyCurrentResponse (float& responseRate)
{
    const std::lock_guard<std::mutex> lock (responseLock);
    if (type < 0 || type >= (int) responses.size())
        return {};
    auto& r = decodedResponse (type);
    responseRate = r.getResponseRate();
    return r.copyProcessed (reservedLead);
}

juce::AudioBuffer<float> KVReverbV1::copyResponse (const ResponseShape& shape, float& responseRate)
{
    std::unique_ptr<KVIRData> scratch;
    {
        const std::lock_guard<std::mutex> lock (responseLock);
        if (shape.type < 0 || shape.type >= (int) responses.size())
            return {};
        auto& r = decodedResponse (shape.type);
        responseRate = r.getResponseRate();
        if (shape == processedShape)
            return r.copyProcessed (reservedLead);
        scratch = std::make_unique<KVIRData> (r);
    }
    ++responsesShapedForCopies;
    // Processed as a new type is: sized, then shelved from the sized copy,
    // with the shelves tuned at the response's own rate.
    BiquadFilter low { 2 }, high { 2 };
    tuneLowShelf (low, responseRate, shape.bassGain);
    tuneHighShelf (high, responseRate, shape.trebleGain);
    scratch->lowShelfApplied = scratch->highShelfApplied = false;
    scratch->setRoomSize (shape.roomSize);
    scratch->setFilterStatus (low, shape.bassOn, high, shape.trebleOn);
    return scratch->copyProcessed (reservedLead);
}
