#include "fx/KVFxModuleV1.h"
#include "engine/KVInstrument.h"
#include "params/LocalParameters.h"

static float engineRate (const KVInstrument* instrument)
{
    return instrument != nullptr && instrument->sampleRate > 0.0f ? instrument->sampleRate.load() : 44100.0f;
}

KVFxModuleV1::KVFxModuleV1 (KVInstrument* inst, KVParameterList* list)
    : instrument (inst), parameterList (list)
{
    if (instrument != nullptr)
        instrument->fxRack = this;
    if (auto* product = dynamic_cast<KNGParameterList*> (list))
        product->fxRack = this;
    delay.setSwitchedOn (delayOn.load());
    init();
    rateLines (44100.0f);
    prepareSoundModeFilters();
}

KVFxModuleV1::~KVFxModuleV1()
{
    if (instrument != nullptr && instrument->fxRack == this)
        instrument->fxRack = nullptr;
    if (auto* product = dynamic_cast<KNGParameterList*> (parameterList))
        if (product->fxRack == this)
            product->fxRack = nullptr;
}

void KVFxModuleV1::init()
{
    sliceLength = blockSize;
    for (auto* buffer : { &delayOutBuffer, &reverbReturnBuffer, &reverbInBuffer })
        buffer->setSize (2, blockSize, false, false, true);
}

void KVFxModuleV1::reInit (bool useDefaultRate)
{
    // The units are rated here, off the audio thread: no build may run meanwhile.
    if (buildWorker != nullptr)
        buildWorker->waitUntilIdle();
    applyHeldBackHere();
    reset();
    sampleRate = useDefaultRate ? 44100.0 : (double) engineRate (instrument);
    compressor.setSampleRate ((float) sampleRate);
    delay.setSampleRate (sampleRate);
    eq.setSampleRate ((float) sampleRate);
    // The reverb's engine is its costliest part: at the default rate a new
    // unit leaves it to the host's preparation, which usually follows at
    // another rate (and builds it once, there).
    if (useDefaultRate && ! reverb.isPrepared())
        reverb.rateWithoutEngine ((float) sampleRate, blockSize);
    else
        reverb.prepareToPlay ((float) sampleRate, blockSize);
    rateLines ((float) sampleRate);
    // The sound-mode filters follow the engine even at the default rate.
    prepareSoundModeFilters();
}

void KVFxModuleV1::rateLines (float rate)
{
    // The doubling line keeps what it holds and the width last set, with
    // room for the widest so that the knob never allocates; the sound-mode
    // line starts empty.
    doublingLine.changeSampleRate (rate);
    doublingLine.resize();
    doublingLine.reserve ((int) (maxDoublingSeconds * rate) + 1);
    soundModeLine.reset();
    soundModeLine.changeSampleRate (rate);
    soundModeLine.changeDelayTime (soundModeSeconds);
    soundModeLine.resize();
}

void KVFxModuleV1::setDoublingWidth (float seconds)
{
    // Taking a width over restarts the ring: the width it already has is
    // kept as it runs.
    const float width = juce::jlimit (0.0f, maxDoublingSeconds, seconds);
    if (width != doublingLine.getDelaySeconds())
        doublingLine.changeDelayTime (width);
}

void KVFxModuleV1::prepareSoundModeFilters()
{
    const float rate = engineRate (instrument);
    // Prepared, then reset: the filters start on their design instead of
    // gliding to it from the last one.
    soundModeHighPass.prepare (rate, 300.0f, 2, 1.0f);
    soundModeHighPass.reset();
    soundModeShelf.prepare (RBJFilterType::HighShelf, rate, 4000.0f, 1.0f, 6.0f);
    soundModeShelf.reset();
}

void KVFxModuleV1::updateBPM (double bpm, int denominator)
{
    delay.updateBPM (bpm, denominator);
}

bool KVFxModuleV1::needsProcessing() const
{
    return rackOn.load() || eq.fadingOut.load() || reverb.getFadePosition() >= 0;
}

void KVFxModuleV1::processBlock (juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const int channels = (int) juce::jmin<size_t> (2, block.getNumChannels());
    const int n = (int) juce::jmin<size_t> ((size_t) sliceLength, block.getNumSamples());
    if (channels < 1 || n <= 0)
        return;
    auto chain = block.getSubsetChannelBlock (0, (size_t) channels).getSubBlock (0, (size_t) n);

    if (compressorOn.load())
        compressor.process (chain);
    if (eq.isOn.load() || eq.fadingOut.load())
        eq.process (chain);

    // Before the count of taps on is read: settings owed since a block that
    // found the echo's lock taken may switch the first tap on.
    delay.applyOwedSettings();
    const bool delayActive = delayOn.load() && delay.getEnabledTapCount() >= 1;
    const bool reverbRunning = reverb.isRunning();
    // Played before any preparation: the engine left unbuilt is built off
    // this thread and arrives through the reverb's hand-over.
    if (reverbRunning && reverb.takeEngineRequest())
        build (Rebuild::reverbEngine, true);
    if (! delayActive && ! reverbRunning)
        return;

    bool delayRan = false;
    if (delayActive)
        delayRan = delay.process (chain, delayOutBuffer, reverbReturnBuffer);

    bool reverbRan = false;
    if (reverbRunning)
    {
        if (delayRan)
        {
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::add (reverbInBuffer.getWritePointer (c), chain.getChannelPointer ((size_t) c),
                                                  reverbReturnBuffer.getReadPointer (c), n);
        }
        else
        {
            for (int c = 0; c < channels; ++c)
                reverbInBuffer.copyFrom (c, 0, chain.getChannelPointer ((size_t) c), n);
        }
        juce::dsp::AudioBlock<const float> in (reverbInBuffer.getArrayOfReadPointers(), (size_t) channels, (size_t) n);
        juce::dsp::AudioBlock<float> out (reverbReturnBuffer.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
        juce::dsp::ProcessContextNonReplacing<float> reverbContext (in, out);
        reverb.process (reverbContext);
        reverbRan = true;
    }

    for (int c = 0; c < channels; ++c)
    {
        float* x = chain.getChannelPointer ((size_t) c);
        if (delayRan)
            juce::FloatVectorOperations::add (x, delayOutBuffer.getReadPointer (c), n);
        if (reverbRan)
            juce::FloatVectorOperations::add (x, reverbReturnBuffer.getReadPointer (c), n);
    }
}

void KVFxModuleV1::takeHandOvers()
{
    postHeldBack();
    reverb.takePendingResponse();
}

bool KVFxModuleV1::post (KVBuildWorker::Job&& job)
{
    return ! held.any && buildWorker->post (std::move (job));
}

void KVFxModuleV1::build (Rebuild what, bool buildElsewhere)
{
    if (! buildElsewhere || buildWorker == nullptr)
        runRebuild (what);
    else if (! coalesces (what) || ! rebuildOwed[(size_t) what].exchange (true))
        postRebuild (what);
}

KVBuildWorker::Job KVFxModuleV1::settingJob (int id)
{
    return [this, id] { applyLatest (id); };
}

KVBuildWorker::Job KVFxModuleV1::rebuildJob (Rebuild what)
{
    return [this, what]
    {
        // Cleared before the rebuild reads the settings: a change made while
        // it runs asks for another.
        if (coalesces (what))
            rebuildOwed[(size_t) what] = false;
        runRebuild (what);
    };
}

void KVFxModuleV1::postSetting (int id)
{
    if (! post (settingJob (id)))
        held.waiting[(size_t) (id - HeldBack::firstId)] = held.any = true;
}

void KVFxModuleV1::postRebuild (Rebuild what)
{
    if (! post (rebuildJob (what)))
        held.rebuilds[(size_t) what] = held.any = true;
}

void KVFxModuleV1::runRebuild (Rebuild what)
{
    switch (what)
    {
        case Rebuild::eqBegins:        eq.initialized = false; break;
        case Rebuild::eqEnds:          eq.initialized = true; eq.init(); break;
        case Rebuild::compressorCurve: compressor.rebuildCurve(); break;
        case Rebuild::reverbReapply:   reverb.reapplyCurrent(); break;
        case Rebuild::reverbEngine:    reverb.buildPendingEngine(); break;
        case Rebuild::count:           break;
    }
}

void KVFxModuleV1::postHeldBack()
{
    if (held.any && buildWorker != nullptr)
        sendHeldBack ([this] (KVBuildWorker::Job&& job) { return buildWorker->post (std::move (job)); });
}

void KVFxModuleV1::applyHeldBackHere()
{
    if (held.any)
        sendHeldBack ([] (KVBuildWorker::Job&& job) { job(); return true; });
}

template <typename Send>
void KVFxModuleV1::sendHeldBack (Send&& send)
{
    // A batch of EQ changes is bracketed by its begin and end; the units'
    // rebuilds follow the values they read. What is not taken stays held
    // (and owed: later values of the same setting wait with it).
    auto sendRebuild = [this, &send] (Rebuild what)
    {
        auto& waiting = held.rebuilds[(size_t) what];
        if (waiting && send (rebuildJob (what)))
            waiting = false;
        return ! waiting;
    };
    if (! sendRebuild (Rebuild::eqBegins))
        return;
    for (int i = 0; i < HeldBack::numIds; ++i)
    {
        if (! held.waiting[(size_t) i])
            continue;
        if (! send (settingJob (HeldBack::firstId + i)))
            return;
        held.waiting[(size_t) i] = false;
    }
    for (auto what : { Rebuild::eqEnds, Rebuild::compressorCurve, Rebuild::reverbReapply, Rebuild::reverbEngine })
        if (! sendRebuild (what))
            return;
    held.any = false;
}

void KVFxModuleV1::beginEQLoad (bool buildElsewhere)
{
    // In order with the band changes that follow it.
    build (Rebuild::eqBegins, buildElsewhere);
}

void KVFxModuleV1::endEQLoad (bool buildElsewhere)
{
    build (Rebuild::eqEnds, buildElsewhere);
}

void KVFxModuleV1::endReverbLoad (bool buildElsewhere)
{
    build (Rebuild::reverbReapply, buildElsewhere);
}
