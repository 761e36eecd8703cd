/*
 * Builds the surroundings the fuzz targets run in: a throwaway folder tree, JUCE, the product's
 * first-start files and a two-record seed database. The constructor does this once, on the first
 * get(), and sets the environment variables before it starts JUCE or calls the product's install
 * step. The plug-in instance is made later, when processor() is first called. After that,
 * writeScratch() and dispatchMessages() serve the single inputs.
 */
#include "FuzzRig.h"

#include "engine/KVDBConfigWriter.h"
#include "engine/KVPackedFileWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

#include <cmath>
#include <cstdlib>

FuzzRig& FuzzRig::get()
{
    // Never destroyed: the instance's threads may still run while the
    // process exits, and libFuzzer exits from wherever it stops.
    static auto* rig = new FuzzRig();
    return *rig;
}

FuzzRig::FuzzRig()
{
    // The time and the random number together keep the rigs of parallel processes in separate
    // folders.
    root = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("kgrt-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                              + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    root.createDirectory();
    setenv ("KORVANE_HOME", root.getChildFile ("Korvane").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", root.getChildFile ("cache").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    // std::atexit takes a plain function, so the lambda cannot capture root and reads a static
    // instead. The static is constructed before the handler is registered, so it is destroyed only
    // after the handler has run.
    static juce::File rootToRemove;
    rootToRemove = root;
    std::atexit ([] { rootToRemove.deleteRecursively(); });

    // The thread that first calls get() becomes JUCE's message thread, so dispatchMessages() has
    // to be called from that same thread.
    juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    scratchFolder = root.getChildFile ("scratch");
    scratchFolder.createDirectory();

    instrumentFolder = root.getChildFile ("Instruments");
    instrumentFolder.createDirectory();
    KVFirstStart::install();
    KVProperty::setKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir", instrumentFolder.getFullPathName());
    makeSeedDatabase();
}

Kgrt3AudioProcessor& FuzzRig::processor()
{
    if (instance == nullptr)
    {
        instance = std::make_unique<Kgrt3AudioProcessor>();
        instance->enableAllBuses();
        instance->waitForLoadingThread();
        // prepareToPlay() does not itself store the rate and block size that getSampleRate() and
        // getBlockSize() report, so both calls are needed and their numbers must agree.
        instance->setRateAndBufferSizeDetails (44100.0, 256);
        instance->prepareToPlay (44100.0, 256);
    }
    return *instance;
}

juce::File FuzzRig::writeScratch (const juce::String& fileName, const void* data, size_t size) const
{
    auto file = scratchFolder.getChildFile (fileName);
    file.replaceWithData (data, size);
    return file;
}

void FuzzRig::dispatchMessages()
{
    // Calls 1 to 255 only count; the 256th resets the counter and runs the loop for 5 ms, which
    // spreads that cost over many inputs.
    if (++inputsSinceDispatch < 256)
        return;
    inputsSinceDispatch = 0;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void FuzzRig::makeSeedDatabase()
{
    // Two short records, 16- and 24-bit, one of them stereo: enough for every
    // branch of the record reader and a tuning document of a few takes.
    KVPackedFileWriter packed (instrumentFolder.getChildFile ("Seed.kvp"));
    std::vector<float> mono (600), stereo (1200);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * std::sin (0.05f * (float) i);
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = 0.25f * std::sin (0.03f * (float) i);
    seedOffsets.push_back (packed.addRecord (mono, 1, 2));
    seedOffsets.push_back (packed.addRecord (stereo, 2, 3));
    packed.finish();

    KVDBConfigWriter config ("Seed");
    config.addCompactFile ("Seed.kvp");
    config.addGroup ({ 1, "Sustain", 0.01, 1.0, -6.0, 0.2 });
    KVDBConfigWriter::Cycle cycle;
    cycle.id = 1;
    cycle.ownerGroupId = 1;
    cycle.noteRangeL = 40;
    cycle.noteRangeR = 52;
    config.addCycle (cycle);
    // The two samples differ on purpose. For r = 0: root 40, notes 40 to 51, no loop, gain 0.5.
    // For r = 1: root 52, notes 52 to 63, looped, tune 5, gain 1.5. Both roots lie within the
    // cycle's range of 40 to 52.
    for (size_t r = 0; r < seedOffsets.size(); ++r)
    {
        KVDBConfigWriter::Sample s;
        s.sampleId = (int) r + 1;
        s.groupName = "Sustain";
        s.rootNote = 40 + (int) r * 12;
        s.noteRangeLeft = s.rootNote;
        s.noteRangeRight = s.rootNote + 11;
        // Last frame of either record: 600 mono values, or 1200 values over two channels, make 600
        // frames.
        s.endSamplePos = 599;
        s.useLoop = (int) r;
        s.loopStartPos = 100;
        s.loopEndPos = 500;
        s.cueOffset = (int64_t) r * 10;
        s.cycleGroupId = 1;
        s.cycle = (int) r + 1;
        s.isTuningEnabled = true;
        s.tune = 5 * (int) r;
        s.gain = 0.5 + (double) r;
        s.compactFileName = "Seed.kvp";
        s.offset = seedOffsets[r];
        config.addSample (s);
    }
    config.write (instrumentFolder.getChildFile ("Seed_DBConfig.cf"));
}
