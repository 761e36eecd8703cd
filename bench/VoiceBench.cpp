// How many voices the engine renders in real time on one core (the audio
// thread; the disk thread runs on another), for memory and disk voices, with
// the rate converter off (host 48000 Hz) and on (host 96000 Hz), and how long
// the generated library takes to load.

#include "engine/KVAudioModule.h"
#include "engine/KVDSHelper.h"
#include "engine/KVInstrument.h"
#include "KVLibraryWriter.h"
#include "engine/KVSamplePool.h"
#include "engine/SRCWrapper.h"
#include "engine/WavSRC.h"
#include "generators/KVUtility.h"
#include "plugin/KVMidiKeyboardState.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/PluginProcessor.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int bufSize = 8192;
constexpr int hostBlock = 1024;
constexpr int blocksPerNote = 40;   // notes restart before they leave what is preloaded

class RealtimeHost final : public KVPluginExtAPI
{
public:
    KVMidiKeyboardState& getKeyboardState() override { return keyboard; }
    void setParameterFromGUI (int, float, KVAutomationControl*) override {}
    void setParameterFromAudio (int, float) override {}
    void setInstDir (const juce::String&) override {}
    bool saveStateToFile (const juce::String&) override { return false; }
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() const override { return false; }
    void updateBpm (double, int) override {}
    KVMidiKeyboardState keyboard;
};

/** The generated library, with takes of bitsPerSample, made the benchmark's
    instrument folder ("InstDir"). */
void ensureLibrary (int bitsPerSample = 24)
{
    static const bool initialised = []
    {
        KVFirstStart::install();
        KVUtility::initTables();
        return true;
    }();
    (void) initialised;
    const auto folder = LocalAppInfo::getInstance().getRootPath() + (bitsPerSample == 24 ? "/BenchLibrary" : "/BenchLibrary16");
    juce::File dir (folder);
    juce::String error;
    if (! KVLibraryWriter::isCurrent (dir, bitsPerSample))
        KVLibraryWriter::write (dir, dir.getChildFile ("Tune"), error, nullptr, bitsPerSample);
    KVProperty::setKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir", folder);
}

/** One instrument playing `voices` sustained notes of the selected database. */
struct VoiceLoad
{
    VoiceLoad (bool diskVoices, int voices, bool converter, int bitsPerSample = 24) : numVoices (voices)
    {
        ensureLibrary (bitsPerSample);
        // Memory voices read a take's preloaded frames; a head of 2^18
        // frames holds every (looped) take whole.
        const int frames = diskVoices ? bufSize : 1 << 18;
        instrument = std::make_unique<KVInstrument> (1, diskVoices, frames, voices, KVSamplePool::getInstance(), &host);
        instrument->initVelocityCurve();
        dbName = diskVoices ? "KGRTFg" : "KGRTPk";
        KVSamplePool::getInstance()->addDB (dbName, frames);
        instrument->dbName = dbName;

        const int hostRate = converter ? 96000 : 48000;
        auto chain = std::make_unique<WavSRC> (hostRate, hostBlock);
        instrument->setSamplerate ((float) chain->getEngineRate());
        wrapper = std::make_unique<SRCWrapper> (instrument.get(), std::move (chain), hostBlock);
        instrument->audioModule.reInitVoices();
        KVDSHelper::addInstrument (instrument.get());
        buffer.setSize (2, hostBlock);
        seconds = (double) hostBlock / hostRate;
        startNotes();
    }

    ~VoiceLoad()
    {
        KVDSHelper::removeInstrument (instrument.get());
        {
            const KVDSHelper::ScopedSuspend suspended;
            instrument->audioModule.resetAllVoices();
            instrument->audioModule.closeStreamFiles();
        }
        KVSamplePool::getInstance()->removeDB (dbName);
    }

    void startNotes()
    {
        instrument->audioModule.resetAllVoices();
        for (int i = 0; i < numVoices; ++i)
        {
            const int string = i % 6;
            KVCtrlMsg msg;
            msg.type = KVCtrlMsg::NoteOn;
            msg.resolved = true;
            msg.ext.groupId = 84 - string;
            msg.ext.note = KVLibraryWriter::openStrings[string] + (i / 6) % 23;
            msg.ext.velocity = 100;
            instrument->audioModule.configVoices (msg);
        }
    }

    void renderBlock()
    {
        if (++blocks % blocksPerNote == 0)
            startNotes();
        buffer.clear();
        instrument->beginHostBlock();
        if (wrapper->isActive())
            wrapper->processBlock (buffer);
        else
            instrument->processAudio (buffer.getArrayOfWritePointers(), 2, hostBlock);
    }

    RealtimeHost host;
    std::unique_ptr<KVInstrument> instrument;
    std::unique_ptr<SRCWrapper> wrapper;
    juce::AudioBuffer<float> buffer;
    std::string dbName;
    int numVoices;
    int blocks = 0;
    double seconds = 0.0;
};

/** Renders the load's blocks for the benchmark and reports the voices that
    fit in real time (voices x seconds of audio per second of one core). */
void renderVoices (benchmark::State& state, VoiceLoad& load)
{
    for (auto _ : state)
    {
        load.renderBlock();
        benchmark::DoNotOptimize (load.buffer.getReadPointer (0));
    }
    state.counters["rt_voices"] = benchmark::Counter ((double) load.numVoices * load.seconds,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sounding"] = (double) load.instrument->activeVoiceCount;
}

// Arguments: voice kind (0 memory, 1 disk), converter (0 off, 1 on), voices.
void BM_Voices (benchmark::State& state)
{
    VoiceLoad load (state.range (0) != 0, (int) state.range (2), state.range (1) != 0);
    renderVoices (state, load);
}
BENCHMARK (BM_Voices)
    ->ArgNames ({ "disk", "src", "voices" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 32, 64, 128 } })
    ->Unit (benchmark::kMicrosecond);

// Disk voices on the same takes recorded at 16 and at 24 bits, with the CPU
// time of every thread: the disk thread's reads and conversions count, as
// they do for a user's machine.
// Arguments: bits per sample (16, 24), converter (0 off: 48000 Hz, 1 on: 96000 Hz), voices.
void BM_VoicesBitDepth (benchmark::State& state)
{
    VoiceLoad load (true, (int) state.range (2), state.range (1) != 0, (int) state.range (0));
    renderVoices (state, load);
}
BENCHMARK (BM_VoicesBitDepth)
    ->ArgNames ({ "bits", "src", "voices" })
    ->ArgsProduct ({ { 16, 24 }, { 0, 1 }, { 128 } })
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMicrosecond);

// The product's whole path: disk voices with the configurator's hooks, the
// amplifier and effects racks, at a host rate without (48000) and with
// (96000) the rate converter.
void BM_ProcessorVoices (benchmark::State& state)
{
    ensureLibrary();
    Kgrt3AudioProcessor processor;
    processor.enableAllBuses();
    processor.waitForLoadingThread();
    const double hostRate = state.range (0) != 0 ? 96000.0 : 48000.0;
    const int voices = (int) state.range (1);
    processor.setRateAndBufferSizeDetails (hostRate, hostBlock);
    processor.prepareToPlay (hostRate, hostBlock);
    auto& instrument = processor.getInstrument();
    instrument.maxVoices = voices;
    instrument.audioModule.reInitVoices();

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    int blocks = 0;
    auto startNotes = [&]
    {
        instrument.audioModule.resetAllVoices();
        for (int i = 0; i < voices; ++i)
        {
            KVCtrlMsg msg;
            msg.type = KVCtrlMsg::NoteOn;
            msg.resolved = true;
            msg.ext.groupId = 84 - i % 6;
            msg.ext.note = KVLibraryWriter::openStrings[i % 6] + (i / 6) % 23;
            msg.ext.velocity = 100;
            instrument.audioModule.configVoices (msg);
        }
    };
    startNotes();
    for (auto _ : state)
    {
        if (++blocks % blocksPerNote == 0)
            startNotes();
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["rt_voices"] = benchmark::Counter ((double) voices * hostBlock / hostRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sounding"] = (double) instrument.activeVoiceCount;
}
BENCHMARK (BM_ProcessorVoices)
    ->ArgNames ({ "src", "voices" })
    ->ArgsProduct ({ { 0, 1 }, { 0, 64, 128 } })   // 0 voices: the racks alone, to subtract
    ->Unit (benchmark::kMicrosecond);

// Start-up (CPU time of every thread): a new instance loads its databases and builds its voices, is
// prepared and plays its first block with one note, then goes.
void BM_ProcessorStartUp (benchmark::State& state)
{
    ensureLibrary();
    for (auto _ : state)
    {
        Kgrt3AudioProcessor processor;
        processor.enableAllBuses();
        processor.waitForLoadingThread();
        processor.setRateAndBufferSizeDetails (48000.0, hostBlock);
        processor.prepareToPlay (48000.0, hostBlock);
        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_ProcessorStartUp)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond)->Iterations (3);

// Loading the generated finger and common databases (what a plug-in's first load reads).
void BM_LoadGeneratedLibrary (benchmark::State& state)
{
    ensureLibrary();
    auto* pool = KVSamplePool::getInstance();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (pool->addDB ("KGRTCm", bufSize));
        benchmark::DoNotOptimize (pool->addDB ("KGRTFg", bufSize));
        state.PauseTiming();
        pool->removeDB ("KGRTFg");
        pool->removeDB ("KGRTCm");
        state.ResumeTiming();
    }
}
BENCHMARK (BM_LoadGeneratedLibrary)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
