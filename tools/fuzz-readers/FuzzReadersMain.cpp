// libFuzzer entry for every reader of outside input. KGRT_FUZZ_READER names
// the reader one run exercises; KGRT_FUZZ_SEEDS=<folder> instead writes that
// reader's seed inputs (the product's own files, and files its own writers
// make) and exits. A refused input is the expected outcome for nearly every
// input; a crash, sanitizer report, hang, runaway allocation, or a refused
// input that changed what was loaded before it, is the fault being hunted.

#include "FuzzRig.h"

#include "engine/KVDBConfigReader.h"
#include "engine/KVSamplePool.h"
#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVPatternFile.h"
#include "presets/KVRiffFile.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace
{
using Bytes = const uint8_t*;

/** Stops the run: a refused input changed what was loaded before it. */
void failUnchanged (const char* what)
{
    std::fprintf (stderr, "A refused %s changed what was loaded before it\n", what);
    // libFuzzer treats an abort as a crash and saves the input that led to it.
    std::abort();
}

juce::File sourceFile (const char* relativePath)
{
    return juce::File (KGRT_SOURCE_DIR).getChildFile (relativePath);
}

// Skips paths that do not exist, so the seed set can be smaller than the list. Copies keep only
// the file name, so two paths ending in the same name would leave one seed.
void copySeeds (const juce::File& folder, std::initializer_list<const char*> relativePaths)
{
    for (auto* path : relativePaths)
    {
        const auto file = sourceFile (path);
        if (file.existsAsFile())
            file.copyFileTo (folder.getChildFile (file.getFileName()));
    }
}

// Goes through the processor, so the first call builds the instance if nothing has done so yet.
KNGParameterList& params() { return FuzzRig::get().processor().getParameterList(); }

// Text snapshot of the whole state. The readers take one before a load and compare it with a
// second one only when the load is refused.
juce::String stateText()
{
    auto state = params().saveState();
    return state != nullptr ? state->toString() : juce::String();
}

// --- instance state, as a host hands it over -----------------------------------
void runState (Bytes data, size_t size)
{
    auto& processor = FuzzRig::get().processor();
    // The call returns no verdict, so there is no refusal to check. Saving afterwards runs the
    // writer on whatever state the input left behind.
    processor.setStateInformation (data, (int) size);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
}

void seedState (const juce::File& folder)
{
    for (auto* path : { "resources/factory/Default.kgrtstate", "tests/fixtures/presets/golden.kgrtstate" })
        if (auto xml = juce::XmlDocument::parse (sourceFile (path)))
        {
            juce::MemoryBlock blob;
            // Wraps the XML in JUCE's binary form, because the seed has to be the blob a host
            // passes to setStateInformation() and not the document itself.
            juce::AudioProcessor::copyXmlToBinary (*xml, blob);
            folder.getChildFile (sourceFile (path).getFileNameWithoutExtension() + ".blob").replaceWithData (blob.getData(), blob.getSize());
        }
}

// --- instrument presets and state documents -------------------------------------
void runDocument (Bytes data, size_t size)
{
    const auto file = FuzzRig::get().writeScratch ("Fuzz.kgrtstate", data, size);
    // An accepted preset stays loaded, so the snapshot is taken for each input and not once at the
    // start.
    const auto before = stateText();
    if (! params().getPresetManager (instrumentPreset)->loadPreset (file.getFullPathName()) && stateText() != before)
        failUnchanged ("instrument preset");
}

void seedDocument (const juce::File& folder)
{
    copySeeds (folder, { "resources/factory/Default.kgrtstate", "tests/fixtures/presets/golden.kgrtstate" });
}

// --- effect and amplifier presets: the first byte picks the kind ---------------
constexpr PresetType effectKinds[] = { compressorPreset, delayPreset, eqPreset, reverbPreset, fxRackPreset, ampPreset };

// The first byte modulo 6 indexes effectKinds and the rest is the preset file: bytes 3 and 9 both
// pick reverbPreset. An empty input has no such byte and is dropped before it is read.
void runEffects (Bytes data, size_t size)
{
    if (size == 0)
        return;
    const auto kind = effectKinds[data[0] % std::size (effectKinds)];
    const auto file = FuzzRig::get().writeScratch ("Fuzz.preset", data + 1, size - 1);
    auto* manager = params().getPresetManager (kind);
    if (manager == nullptr)
        return;   // a kind the instance keeps no library of
    const auto before = stateText();
    if (! manager->loadPreset (file.getFullPathName()) && stateText() != before)
        failUnchanged ("effect or amplifier preset");
}

void seedEffects (const juce::File& folder)
{
    // The numbers are positions in effectKinds, written as each seed's first byte. Reordering that
    // array without changing them would send the seeds to the wrong reader.
    const std::pair<const char*, uint8_t> seeds[] = { { "tests/fixtures/presets/golden.fxcompstate", 0 },
                                                      { "tests/fixtures/presets/golden.fxreverbstate", 3 },
                                                      { "tests/fixtures/presets/golden.gamp", 5 } };
    for (const auto& [path, kindIndex] : seeds)
    {
        juce::MemoryBlock bytes;
        if (! sourceFile (path).loadFileAsData (bytes))
            continue;
        juce::MemoryBlock seed (&kindIndex, 1);
        seed.append (bytes.getData(), bytes.getSize());
        folder.getChildFile (sourceFile (path).getFileName()).replaceWithData (seed.getData(), seed.getSize());
    }
}

// --- chord banks, strum patterns, riffs -----------------------------------------
juce::String chordBankText() { return KVChordBankFile::createXml (params().getChordBank())->toString(); }

// The loader finds its file by folder and name, not by a full path, so the scratch file's base
// name and file.name must both be "Fuzz". Only the chord bank is compared, not the whole state.
void runChords (Bytes data, size_t size)
{
    FuzzRig::get().writeScratch ("Fuzz.chords", data, size);
    const auto before = chordBankText();
    KVChordFile file;
    file.folder = FuzzRig::get().scratchFolder.getFullPathName();
    file.name = "Fuzz";
    if (! params().loadChords (file) && chordBankText() != before)
        failUnchanged ("chord bank");
}

// Joins all slots into one text, so a refused pattern is caught whichever slot it altered.
juce::String patternsText()
{
    juce::String text;
    for (int slot = 0; slot < KVStateAccess::numPatternSlots; ++slot)
        text << KVPatternFile::createXml (params().getStrumPattern (slot))->toString();
    return text;
}

void runPattern (Bytes data, size_t size)
{
    FuzzRig::get().writeScratch ("Fuzz.strumseq", data, size);
    const auto before = patternsText();
    KVSEQPattern pattern;
    pattern.folder = FuzzRig::get().scratchFolder.getFullPathName();
    pattern.name = "Fuzz";
    if (! params().loadPattern (pattern) && patternsText() != before)
        failUnchanged ("strum pattern");
}

juce::String riffText() { return KVRiffFile::createXml (params().getRiffData())->toString(); }

// Works as runChords() does: the scratch file is found through the riff's folder and name, and the
// riff data is compared after a refusal.
void runRiff (Bytes data, size_t size)
{
    FuzzRig::get().writeScratch ("Fuzz.griff", data, size);
    const auto before = riffText();
    KVRiff riff;
    riff.folder = FuzzRig::get().scratchFolder.getFullPathName();
    riff.name = "Fuzz";
    if (! params().loadRiff (riff) && riffText() != before)
        failUnchanged ("riff");
}

// --- MIDI files imported as riffs -----------------------------------------------
void runMidi (Bytes data, size_t size)
{
    const auto file = FuzzRig::get().writeScratch ("Fuzz.mid", data, size);
    auto* riffer = params().riffer;
    // Converts the same file twice with different settings, so both values of each flag are tried
    // on every input. The results are not looked at; only a crash, hang or sanitizer report counts
    // here.
    riffer->convertMidiToRiff (file.getFullPathName(), 0, false, 0, false);
    riffer->convertMidiToRiff (file.getFullPathName(), 2, true, 5, true);
}

void seedMidi (const juce::File& folder)
{
    // The riff exporter's own files, from the factory and test riffs.
    for (auto* path : { "resources/factory/Default.griff", "tests/fixtures/presets/golden.griff",
                        "tests/fixtures/presets/older-form.griff" })
    {
        KVRiff riff;
        riff.folder = sourceFile (path).getParentDirectory().getFullPathName();
        riff.name = sourceFile (path).getFileNameWithoutExtension();
        // The load has to come first, because generateFile() takes no riff and exports the one
        // currently loaded. A refused riff is skipped, as exporting then would repeat the previous
        // one under a new name.
        if (! params().loadRiff (riff))
            continue;
        const juce::File midi (params().riffer->generateFile());
        if (midi.existsAsFile())
            midi.copyFileTo (folder.getChildFile (riff.name + ".mid"));
    }
}

// --- the sample database: configuration, packed files, tuning -------------------
KVSamplePool& pool() { return *KVSamplePool::getInstance(); }

void runDBConfig (Bytes data, size_t size)
{
    // Text that starts as XML is encoded as the file carries it, so the
    // fuzzer can reach the document's structure; anything else is the file.
    const auto file = FuzzRig::get().instrumentFolder.getChildFile ("Fuzz_DBConfig.cf");
    // The size test guards the read of the first byte. The input has no terminating zero, so its
    // length is passed along with the pointer.
    if (size > 0 && data[0] == '<')
        file.replaceWithText (KVDBConfigReader::encode (juce::String::fromUTF8 ((const char*) data, (int) size)));
    else
        file.replaceWithData (data, size);
    // A database that loads is removed at once, so the next input can be added under the same name
    // and loaded databases do not pile up.
    if (pool().addDB (file.getFullPathName().toStdString(), "Fuzz", 8192, nullptr) == KVSamplePool::loadOk)
        pool().removeDB ("Fuzz");
}

// Writes the same configuration twice, once for each branch of runDBConfig(): the plain XML starts
// with '<' and is encoded there, while the encoded file is used byte for byte. The name is set to
// "Fuzz" to match the one passed to addDB().
void seedDBConfig (const juce::File& folder)
{
    const auto config = FuzzRig::get().instrumentFolder.getChildFile ("Seed_DBConfig.cf");
    std::unique_ptr<juce::XmlElement> document;
    if (KVDBConfigReader::read (config.getFullPathName(), document) != KVDBConfigReader::Status::ok)
        return;
    document->setAttribute ("DBName", "Fuzz");
    folder.getChildFile ("Fuzz.xml").replaceWithText (document->toString());
    folder.getChildFile ("Fuzz_DBConfig.cf").replaceWithText (KVDBConfigReader::encode (document->toString()));
}

void runPacked (Bytes data, size_t size)
{
    // "Packed_DBConfig.cf" names the seed's records in "Fuzz.kvp"; the input is that file.
    auto& rig = FuzzRig::get();
    // Runs once per process, since the configuration stays the same and only the packed file
    // changes between inputs. It aborts if the seed configuration cannot be read, because no input
    // could then reach the packed-file reader.
    static const bool configured = []
    {
        auto& r = FuzzRig::get();
        const auto seedConfig = r.instrumentFolder.getChildFile ("Seed_DBConfig.cf");
        std::unique_ptr<juce::XmlElement> document;
        if (KVDBConfigReader::read (seedConfig.getFullPathName(), document) != KVDBConfigReader::Status::ok)
            std::abort();
        // Points the records at the fuzzed file and renames the database. The quotes in the second
        // replacement limit it to values that are exactly "Seed", leaving longer names that
        // contain the word alone.
        const auto text = document->toString().replace ("Seed.kvp", "Fuzz.kvp").replace ("\"Seed\"", "\"Packed\"");
        return r.instrumentFolder.getChildFile ("Packed_DBConfig.cf").replaceWithText (KVDBConfigReader::encode (text));
    }();
    juce::ignoreUnused (configured);
    // Must be written before addDB(), which reaches this file through the names in the
    // configuration.
    rig.instrumentFolder.getChildFile ("Fuzz.kvp").replaceWithData (data, size);
    const auto config = rig.instrumentFolder.getChildFile ("Packed_DBConfig.cf").getFullPathName().toStdString();
    if (pool().addDB (config, "Packed", 8192, nullptr) == KVSamplePool::loadOk)
        pool().removeDB ("Packed");
}

void seedPacked (const juce::File& folder)
{
    FuzzRig::get().instrumentFolder.getChildFile ("Seed.kvp").copyFileTo (folder.getChildFile ("Seed.kvp"));
}

// Loads the seed database once and leaves it loaded for every tuning input. Without it,
// seedTuningText() would find no samples and the comparison in runTuning() could never fail, so a
// failed load stops the run.
void loadSeedDatabase()
{
    static const bool loaded = [] {
        const auto config = FuzzRig::get().instrumentFolder.getChildFile ("Seed_DBConfig.cf");
        return pool().addDB (config.getFullPathName().toStdString(), "Seed", 8192, nullptr) == KVSamplePool::loadOk;
    }();
    if (! loaded)
        std::abort();
}

// Covers the two values compared here, tune and gain, for each tunable sample of "Seed". A change
// to other sample data would not show.
juce::String seedTuningText()
{
    juce::String text;
    for (auto* take : pool().getTuneEnabledSamples ({ "Seed" }))
        text << take->info.tune << "/" << take->info.gain << " ";
    return text;
}

void runTuning (Bytes data, size_t size)
{
    loadSeedDatabase();
    const auto file = FuzzRig::get().writeScratch ("Fuzz.tune", data, size);
    // Accepted tunings stay in the pool, so this holds the values left by earlier inputs and not
    // those the database was loaded with.
    const auto before = seedTuningText();
    if (! pool().loadTuning (file.getFullPathName().toStdString()) && seedTuningText() != before)
        failUnchanged ("tuning file");
}

void seedTuning (const juce::File& folder)
{
    loadSeedDatabase();
    // Lets the pool write its current tuning, so the seed is in the format its own writer
    // produces.
    pool().saveTuning (pool().getTuneEnabledSamples ({ "Seed" }), folder.getChildFile ("Seed.tune").getFullPathName().toStdString(), "Seed");
}

struct Reader
{
    std::function<void (Bytes, size_t)> run;
    std::function<void (const juce::File&)> seed;
    // False for the readers that work on the sample pool alone, which spares them building the
    // plug-in instance. A reader whose run function calls params() should keep the default, or its
    // first input pays for the construction.
    bool usesInstance = true;
};

const std::map<std::string, Reader>& readers()
{
    // Built on first use and kept until the process ends, so the pointer stored in selected stays
    // valid. The map is sorted, so the names are listed alphabetically when the lookup fails.
    static const std::map<std::string, Reader> table {
        { "state", { runState, seedState } },
        { "document", { runDocument, seedDocument } },
        { "effects", { runEffects, seedEffects } },
        { "chords", { runChords, [] (const juce::File& f) { copySeeds (f, { "resources/factory/Default.chords", "tests/fixtures/presets/golden.chords" }); } } },
        { "pattern", { runPattern, [] (const juce::File& f) {
              copySeeds (f, { "resources/factory/Default_Pattern_1.strumseq", "resources/factory/Default_Pattern_5.strumseq",
                              "tests/fixtures/presets/golden.strumseq" }); } } },
        { "riff", { runRiff, [] (const juce::File& f) {
              copySeeds (f, { "resources/factory/Default.griff", "tests/fixtures/presets/golden.griff",
                              "tests/fixtures/presets/older-form.griff" }); } } },
        { "midi", { runMidi, seedMidi } },
        { "dbconfig", { runDBConfig, seedDBConfig, false } },
        { "packed", { runPacked, seedPacked, false } },
        { "tuning", { runTuning, seedTuning, false } },
    };
    return table;
}

// Set by LLVMFuzzerInitialize() before the first input. Later code uses it without a null check,
// because a failed lookup exits the process.
const Reader* selected = nullptr;
} // namespace

// libFuzzer calls this once before it runs any input. It picks the reader, prepares the rig, and
// then either writes seeds and exits or returns to start fuzzing.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const char* name = std::getenv ("KGRT_FUZZ_READER");
    // getenv() returns null for an unset variable, and a std::string must not be built from null.
    const auto found = readers().find (name != nullptr ? name : "");
    if (found == readers().end())
    {
        std::fprintf (stderr, "Set KGRT_FUZZ_READER to one of:");
        for (const auto& entry : readers())
            std::fprintf (stderr, " %s", entry.first.c_str());
        std::fprintf (stderr, "\n");
        std::exit (2);
    }
    selected = &found->second;
    FuzzRig::get();

    if (const char* seeds = std::getenv ("KGRT_FUZZ_SEEDS"))
    {
        const juce::File folder (seeds);
        folder.createDirectory();
        // Seed functions that need the instance or the seed database bring them up themselves, so
        // seeding can run before the instance is made below.
        selected->seed (folder);
        std::exit (0);
    }
    // Made here, not on the first input: building the instance takes seconds
    // under the sanitizers, which the per-input time-out would count as a hang.
    if (selected->usesInstance)
        FuzzRig::get().processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    selected->run (data, size);
    // Handles messages the reader posted while this input is still current, so a fault in delayed
    // work is reported against the input that caused it and does not spill into the next.
    FuzzRig::get().dispatchMessages();
    // Returning 0 lets libFuzzer keep the input in its corpus if it reached new code, and this
    // applies to refused inputs too.
    return 0;
}
