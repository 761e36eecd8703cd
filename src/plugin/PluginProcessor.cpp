#include "plugin/PluginProcessor.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "presets/KVUserFileXml.h"
#include "engine/KVDSHelper.h"
#include "engine/KVSamplePool.h"
#include "generators/KVUtility.h"
#include "plugin/KVLocalisedStrings.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace
{
juce::String appName()
{
    return LocalAppInfo::getInstance().getAppName();
}

// Waits for a thread to end in 2 ms sleeps, with no time limit: a running
// database load always completes.
void waitUntilStopped (const juce::Thread& thread)
{
    while (thread.isThreadRunning())
        juce::Thread::sleep (2);
}
} // namespace

//==============================================================================
bool Kgrt3AudioProcessor::startUpProcess()
{
    KVFirstStart::install();
    KVLocalisedStrings::selectLanguage ("English");
    return true;
}

int Kgrt3AudioProcessor::readBufSize()
{
    // A missing, non-numeric or absurd setting would give voices a buffer of
    // no frames (a division by zero) or of gigabytes: fall back to the default.
    const int value = KVProperty::readKey ("info", appName(), "BufSize").toString().getIntValue();
    if (value < 1024 || value > 1 << 20)
        return defaultBufSize;
    return value;
}

juce::String Kgrt3AudioProcessor::makeThreadName()
{
    return appName() + " Loading Thread " + juce::String (KVUtility::instanceCount + 1);
}

Kgrt3AudioProcessor::Kgrt3AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false)),
      juce::Thread (makeThreadName()),
      startedUp (startUpProcess()),
      bufSize (readBufSize()),
      samplePool (KVSamplePool::getInstance()),
      instrument (LocalAppInfo::getInstance().getInstNumChnls(), true, bufSize, 64, samplePool, this),
      pluginController (this),
      parameterList (this, &instrument, &pluginController),
      configurator (&instrument, &parameterList),
      ctrlModule (&instrument, this, &parameterList, &pluginController),
      fxModule (&instrument, &parameterList),
      ampModule (&instrument, &parameterList)
{
    finishInstrument();
    wireGenerators();
    ampModule.setDirectLevel (KGRTConfigurator::directLevel);
    ampModule.getDirectChannel().setInputLevel (KGRTConfigurator::diLevel);

    std::cerr << "processor const" << std::endl;

    KVUtility::initTables();
    KVSamplePool::purgeAtStart_ = KVProperty::readKey ("info", appName(), "PurgeAtStart").toString() == "1";
    parameterList.initParams (this);

    loadDefaultContent();

    instrument.sampleVersion = KVProperty::readKey ("inst", appName(), "SampleVersion").toString().getIntValue();
    KVDSHelper::addInstrument (&instrument);
    ++KVUtility::instanceCount;

    if (wrapperType == wrapperType_Standalone)
        prepareToPlay (44100.0, 512);
}

void Kgrt3AudioProcessor::finishInstrument()
{
    const juce::ScopedLock lock (KVInstrument::instrumentCreateFinishCS_);
    instrument.initVelocityCurve();
    KVProperty::setKey ("info", appName(), "Version", "3.5.0");
}

void Kgrt3AudioProcessor::wireGenerators()
{
    parameterList.buildWorker = &buildWorker;
    fxModule.setBuildWorker (&buildWorker);

    // A state or preset that names a database loads it on the loading thread.
    parameterList.getStateAccess().onDatabaseSelected = [this] (const std::string& name, bool removeOld)
    {
        changeDB (name, removeOld);
    };

    instrument.configurator = &configurator;
    instrument.controlModule = &ctrlModule;

    parameterList.ctrlModule = &ctrlModule;
    parameterList.autoModWheel = &ctrlModule.getAutoModWheel();
    parameterList.strummer = &ctrlModule.getStrummer();
    parameterList.sequencer = &ctrlModule.getSequencer();
    parameterList.riffer = &ctrlModule.getRiffer();
    parameterList.tabPlayer = &ctrlModule.getTabPlayer();
    applyMidiExportSettings();
}

void Kgrt3AudioProcessor::applyMidiExportSettings()
{
    // The settings "midiExportMode", "riffDoesExportHum" and "riffDoesExportStrF"
    // and the per-string channels, for the riff and tab exports alike.
    auto& riffer = ctrlModule.getRiffer();
    riffer.channelExportMode = parameterList.midiExportByChannel;
    riffer.exportHumanise = parameterList.riffExportHum;
    riffer.exportStringKeySwitches = parameterList.riffExportStrumF;

    auto& tab = ctrlModule.getTabPlayer().exportSettings;
    tab.channelMode = parameterList.midiExportByChannel;
    tab.humanise = parameterList.riffExportHum;
    tab.stringKeySwitches = parameterList.riffExportStrumF;
    for (size_t k = 0; k < 6; ++k)   // the list keeps string 6 first, the export string 1 first
        tab.stringChannels[k] = parameterList.midiGuitarChannels[5 - k];
}

void Kgrt3AudioProcessor::loadDefaultContent()
{
    auto& info = LocalAppInfo::getInstance();

    auto* presets = parameterList.getPresetManager (instrumentPreset);
    const auto presetPath = info.getPresetsPath() + "/Default." + presets->getWantedExtensions()[0];
    if (! presets->loadPreset (presetPath))
        changeDB (info.getDefaultDBName(), false);

    // The default user content: a file that cannot be read leaves the built-in default.
    auto chords = parameterList.defaultChordFile;
    parameterList.loadChords (chords);
    auto* chordManager = parameterList.getPresetManager (chordBankPreset);
    chordManager->usePreset (chords.folder + "/" + chords.name + "." + chordManager->getWantedExtensions()[0], true);

    for (int i = 0; i < (int) parameterList.defaultPatterns.size(); ++i)
    {
        parameterList.setParameter (406, (float) i);
        parameterList.loadPattern (parameterList.defaultPatterns[(size_t) i]);
    }
    parameterList.setParameter (406, 0.0f);
    auto* patternManager = parameterList.getPresetManager (strumPatternPreset);
    const auto& firstPattern = parameterList.defaultPatterns[0];
    patternManager->usePreset (firstPattern.folder + "/" + firstPattern.name + "." + patternManager->getWantedExtensions()[0], true);

    parameterList.loadRiff (parameterList.defaultRiff);
    auto* riffManager = parameterList.getPresetManager (riffPreset);
    const auto& riff = parameterList.defaultRiff;
    riffManager->usePreset (riff.folder + "/" + riff.name + "." + riffManager->getWantedExtensions()[0], true);

    if (! ctrlModule.getTabPlayer().hasSong())
        parameterList.loadTab (parameterList.defaultTabPath);
}

Kgrt3AudioProcessor::~Kgrt3AudioProcessor()
{
    std::cerr << "processor dest" << std::endl;

    // What waits to be built acts on the racks and voices: it runs now, while they live.
    buildWorker.stop();

    signalThreadShouldExit();
    waitUntilStopped (*this);

    KVDSHelper::removeInstrument (&instrument);
    instrument.audioModule.resetAllVoices();
    unloadInst();
    --KVUtility::instanceCount;

    srcWrapper.reset();
}

//==============================================================================
bool Kgrt3AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    auto acceptable = [] (const juce::AudioChannelSet& set)
    {
        return set.isDisabled() || set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };
    return acceptable (layouts.getMainInputChannelSet()) && acceptable (layouts.getMainOutputChannelSet());
}

void Kgrt3AudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An offline bounce must not start while the samples are still loading:
    // its first blocks would be skipped. Wait for the load, but not forever.
    if (isNonRealtime())
        for (int waited = 0; isThreadRunning() && waited < offlineLoadWaitMs; waited += 2)
            juce::Thread::sleep (2);

    const int hostRate = (int) sampleRate;
    if (! WavSRC::isSupportedHostRate (hostRate))
        std::cerr << "prepare to play, sample rate: " << hostRate
                  << " has no converter chain; the engine runs at the host rate" << std::endl;

    auto chain = std::make_unique<WavSRC> (hostRate, converterChunkFrames);
    auto wrapper = std::make_unique<SRCWrapper> (&instrument, std::move (chain), converterChunkFrames);
    const auto engineRate = (float) wrapper->getChain().getEngineRate();

    instrument.setSamplerate (engineRate);
    instrument.eventPositionFactor = wrapper->isActive() ? engineRate / (float) hostRate : 1.0f;
    srcWrapper = std::move (wrapper);
    instrument.midiEvents.clear();   // none is carried over from an earlier session

    keyboardState.reset();

    parameterList.sampleRate = engineRate;
    parameterList.secondsPerSample = 1.0 / engineRate;
    parameterList.beatsPerSample = parameterList.bpm / 60.0 * parameterList.secondsPerSample;

    fxModule.reInit (false);
    // The echo's taps start at their own tempo; the host's, kept in the list,
    // is passed on only when it changes: give it to them now.
    fxModule.updateBPM (parameterList.bpm, parameterList.timeSigDenominator);
    // Through a rate converter the rack runs in the converter's chunks; else
    // in the host's blocks, which the cabinets' convolutions are sized for.
    ampModule.setHostBlockSize (srcWrapper->isActive() ? converterChunkFrames : samplesPerBlock);
    ampModule.setSampleRate (instrument.sampleRate);
    // The double head is built at this rate now if it is chosen, else when
    // it is first chosen; at the rack's own default rate the rack gives it
    // no rate, so it is told here that the current one is final.
    ampModule.getModels().ampDouble.prepareWhenChosen();
    // A bounce waits for the double head's triode tables rather than taking
    // them over whenever a worker finishes: the same sound on every run.
    ampModule.getModels().ampDouble.setWaitsForTables (isNonRealtime());

    if (parameterList.prepareState == 0)
    {
        parameterList.prepareState = 1;
        // A state or the host may have chosen the chord mode before now, when
        // the mode's change could not yet move the strummer.
        parameterList.followActiveChord();
        ctrlModule.getRiffer().notifyRiffChanged();
        ctrlModule.getSequencer().notifyPatternChanged();
    }

    // No block runs during prepareToPlay: what other threads changed while
    // the plug-in was inactive takes effect now, in order.
    settleBeforeFirstBlock();
    // From the first block on, only the audio thread touches the running
    // clocks; the pages hand their changes over.
    instrument.handClocksToBlocks();
    blockSincePrepare.store (false, std::memory_order_release);
}

void Kgrt3AudioProcessor::settleBeforeFirstBlock()
{
    parameterList.applyPendingChangesWhileNoBlockRuns();
    // A head chosen by these changes settled its channels when it was
    // built; the knobs and modes that came after it moved them again.
    ampModule.getModels().ampDouble.settleAfterChanges();
    // Switches, fades and channels start where the changes left them,
    // rather than moving there over the first blocks...
    ampModule.reset();
    // ...and the cabinets and room chosen are built here rather than faded
    // in by the convolutions' loading thread.
    ampModule.settleResponses();
}

bool Kgrt3AudioProcessor::keepEngineForBlock (std::unique_lock<std::mutex>& engine)
{
    // A bounce must play the state as saved from its first block: it waits.
    if (isNonRealtime())
        engine.lock();
    else if (! engine.try_lock())
        return false;
    // Under the lock: a restore that takes it next sees that a block ran.
    blockSincePrepare.store (true, std::memory_order_release);
    return true;
}

void Kgrt3AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isSuspended())
        return;
    std::unique_lock<std::mutex> engine (engineLock, std::defer_lock);
    if (! keepEngineForBlock (engine))
    {
        // A restore is building the engine: silence rather than a wait of
        // the whole session. Its notes are lost, as in a dropout, and the
        // state stays to be applied before the first block that plays.
        buffer.clear();
        midi.clear();
        return;
    }

    // What this block changes (a tab started by the host's transport, a
    // learned controller) acts on the engine at once, from the first block
    // on: not only once the end of a block has named the audio thread.
    parameterList.noteAudioThread();

    // Positions of this block, of the time base and of MIDI output, count
    // from its first frame from here on.
    instrument.beginHostBlock (buffer.getNumSamples());

    // Take choices and humanising draw from this instance's own generator:
    // other instances on this thread must not change what it plays.
    const KVUtility::ScopedGenerator ownDraws (randomDraws);

    juce::AudioPlayHead::PositionInfo info;
    bool hasPosition = false;
    readTransport (info, hasPosition);
    followHostTransport (info, hasPosition);
    // A jump the tab page made, and what a song's load held back from the
    // tab player, before a standing host places the tab.
    ctrlModule.getTabPlayer().takeOwedChanges();
    followTabWithHost (info);
    // The pages' grid and tempo changes, handed over since the last block,
    // act from this block's first frame (the host's position is in).
    ctrlModule.getRiffer().takeGridChanges();
    ctrlModule.getSequencer().takeGridChanges();

    keyboardState.processNextMidiBuffer (midi, 0);
    convertHostMidi (midi);
    render (buffer);
    instrument.endHostBlock();
    copyMidiOut (midi);

    pluginController.processProcUpdate();
}

void Kgrt3AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    std::unique_lock<std::mutex> engine (engineLock, std::defer_lock);
    if (! keepEngineForBlock (engine))
        return;   // the input passes, as it does bypassed
    ctrlModule.checkAndUpdateRiff();
    ctrlModule.checkAndUpdatePattern();
    // Changes made while bypassed still take effect, in order.
    parameterList.noteAudioThread();
    parameterList.applyPendingChanges();
}

void Kgrt3AudioProcessor::readTransport (juce::AudioPlayHead::PositionInfo& info, bool& hasPosition)
{
    info.setBpm (120.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });

    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    auto position = head->getPosition();
    if (! position.hasValue())
        return;

    hasPosition = true;
    info.setIsPlaying (position->getIsPlaying());
    info.setIsRecording (position->getIsRecording());
    info.setPpqPosition (position->getPpqPosition().orFallback (0.0));
    info.setBpm (position->getBpm().orFallback (120.0));
    if (auto sig = position->getTimeSignature())
        info.setTimeSignature (*sig);
}

void Kgrt3AudioProcessor::followHostTransport (const juce::AudioPlayHead::PositionInfo& info, bool hasPosition)
{
    const auto sig = *info.getTimeSignature();
    if (hasPosition)
        updateBpm (*info.getBpm(), sig.denominator);

    const bool playing = hasPosition && (info.getIsPlaying() || info.getIsRecording());
    if (playing)
    {
        // The quarter of the engine's first frame of this block: the host's
        // block start, plus the part of a frame a rate converter has already
        // made ahead of it. Counted from the host's start alone, whatever
        // runs on the time base (a delayed fret noise, a player's grid) would
        // move by a frame with the lengths of earlier blocks.
        const double lead = srcWrapper != nullptr ? srcWrapper->engineLeadSeconds() * parameterList.beatsPerSecond : 0.0;
        const double ppq = *info.getPpqPosition() + lead;
        // A host that moved back (a loop); the tolerance keeps the rounding of
        // two sums of the same position from reading as one.
        if (parameterList.hostPlaying && parameterList.getParameter (411) != 0.0f
            && parameterList.hostPosition > ppq + 1.0e-9 && parameterList.getParameter (410) != 0.0f)
            setParameterFromAudio (410, 0.0f);

        parameterList.hostPosition = ppq;
        parameterList.hostPlaying = true;

        // Only this thread links and unlinks running clocks (other threads
        // hand their changes over), so the walk needs no lock.
        for (auto* clock : instrument.clocks)
            clock->setPpqStart (ppq);
        return;
    }

    if (parameterList.hostPlaying)
    {
        parameterList.hostPlaying = false;
        parameterList.hostPosition = 0.0;
        ctrlModule.reset();
        instrument.reset();
    }
}

void Kgrt3AudioProcessor::followTabWithHost (const juce::AudioPlayHead::PositionInfo& info)
{
    auto& tab = ctrlModule.getTabPlayer();
    if (parameterList.getParameter (411) == 0.0f || parameterList.getParameter (410) != 0.0f || ! tab.hasSong())
        return;

    const auto sig = *info.getTimeSignature();
    if (sig.numerator <= 0 || sig.denominator <= 0)
        return;

    const double barLength = sig.numerator * 4.0 / sig.denominator;
    const double x = info.getPpqPosition().orFallback (0.0) / barLength;
    const int bar = x >= 0.0 ? (int) x : -1;
    const double fraction = x - bar;

    const bool jumped = tab.followStandingHost (bar, fraction);

    if (jumped && parameterList.hostPlaying)
        setParameterFromAudio (410, 1.0f);
}

void Kgrt3AudioProcessor::convertHostMidi (const juce::MidiBuffer& midi)
{
    // The events of the last block are gone, but for one that falls after
    // its last engine frame: a rate converter had made its host frame with
    // that block, so it was carried over to this block's first frame.
    auto& events = instrument.midiEvents;
    events.erase (std::remove_if (events.begin(), events.end(),
                                  [] (const KVMidiEvent& e) { return e.samplePosition < 0; }),
                  events.end());
    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 2 && metadata.numBytes != 3)
            continue;
        if (instrument.midiEvents.size() >= (size_t) KVInstrument::maxEvents)
            break;   // never grow the reserved vector on the audio thread

        const auto* data = metadata.data;
        KVMidiEvent event;
        event.numBytes = metadata.numBytes;
        event.status = (uint8_t) (data[0] & 0xF0);
        event.channel = (uint8_t) (data[0] & 0x0F);
        event.data1 = data[1];
        event.data2 = metadata.numBytes == 3 ? data[2] : 0;
        // The engine frame where it acts, the same for any host blocks.
        event.samplePosition = srcWrapper != nullptr ? srcWrapper->engineFrameFor (metadata.samplePosition)
                                                     : metadata.samplePosition;
        event.fromHost = 1;
        event.reserved = 0;
        event.tag = -1;
        instrument.midiEvents.push_back (event);
    }
}

void Kgrt3AudioProcessor::render (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();

    if (numChannels < 1 || numChannels > 2 || srcWrapper == nullptr)
    {
        // Nothing we can render into: leave silence, never what the host left there.
        buffer.clear();
        instrument.midiEvents.clear();
        return;
    }

    if (srcWrapper->isActive())
    {
        srcWrapper->processBlock (buffer);
        return;
    }

    instrument.processAudio (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
}

void Kgrt3AudioProcessor::copyMidiOut (juce::MidiBuffer& midi)
{
    midi.clear();
    if (instrument.midiOut.isEmpty())
        return;
    if (parameterList.midiOutEnabled)
        midi.addEvents (instrument.midiOut, 0, -1, 0);
    instrument.midiOut.clear();
}

void Kgrt3AudioProcessor::updateBpm (double bpm, int timeSigDenominator)
{
    // Everything downstream divides by the tempo.
    if (! std::isfinite (bpm) || bpm <= 0.0 || timeSigDenominator <= 0)
        return;
    if (bpm == parameterList.bpm && timeSigDenominator == parameterList.timeSigDenominator)
        return;

    parameterList.updateTempoFields (bpm, timeSigDenominator);
    pluginController.raiseGuiFlag (0);
    fxModule.updateBPM (bpm, timeSigDenominator);
}

//==============================================================================
juce::AudioProcessorEditor* Kgrt3AudioProcessor::createEditor()
{
    return new Kgrt3AudioProcessorEditor (*this);
}

namespace
{
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    // The framework's blob (copyXmlToBinary): a magic number, the text's
    // length, the text. Read here rather than by getXmlFromBinary, whose
    // parser steps past the end of a cut-off UTF-8 character.
    constexpr juce::uint32 magic = 0x21324356;
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto available = (juce::uint32) sizeInBytes - 8;
    return KVUserFileXml::parseBytes (juce::addBytesToPointer (data, 8), juce::jmin (length, available));
}
} // namespace

void Kgrt3AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto state = parameterList.saveState())
        copyXmlToBinary (*state, destData);
}

void Kgrt3AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    waitForLoadingThread();
    if (data == nullptr || sizeInBytes <= 0 || restoreBeforeFirstBlock (data, sizeInBytes))
        return;
    if (const auto state = readStateBlob (data, sizeInBytes))
        parameterList.loadState (state.get());
}

bool Kgrt3AudioProcessor::restoreBeforeFirstBlock (const void* data, int sizeInBytes)
{
    // A state restored once prepared would wait, as a live change does, for
    // the end of the next block, and what it builds would be faded in over
    // the blocks after. A host that restores a project between its
    // preparation and the first block (and bounces it at once) hears the
    // first note as saved only if the state is in place before that block:
    // it is applied here as prepareToPlay applies it, with the engine kept
    // from the host's blocks meanwhile. While the audio runs, a state
    // changes the sound as a live change does.
    if (parameterList.prepareState != 1 || blockSincePrepare.load (std::memory_order_acquire))
        return false;

    // Building a head can take a few hundred milliseconds (its triode
    // tables read from the cache): a real-time block does not wait for it
    // but plays silence. A bounce's block waits; it is kept out under the
    // callback lock first, as the loading thread's suspension takes that
    // lock too and a block waiting for the engine holds it.
    std::optional<juce::ScopedLock> bounceKeptOut;
    if (isNonRealtime())
        bounceKeptOut.emplace (getCallbackLock());
    // At most one block's wait: one that runs now ends before the state is
    // built. The state is read under the lock too, so that no block runs
    // the engine between the check and the state.
    const std::lock_guard<std::mutex> engine (engineLock);
    if (blockSincePrepare.load (std::memory_order_acquire))
        return false;   // that block ran the engine: the audio runs
    // A host may send automation with the blocks it issues meanwhile: those
    // changes are the later ones, applied after the state's, and none acts
    // on the engine while it is being built here.
    parameterList.beginInPlaceRestore();
    if (const auto state = readStateBlob (data, sizeInBytes))
        parameterList.loadState (state.get());
    settleBeforeFirstBlock();
    parameterList.endInPlaceRestore();
    return true;
}

void Kgrt3AudioProcessor::setParameterFromGUI (int index, float value, KVAutomationControl* source)
{
    if ((unsigned) index >= (unsigned) KNGParameterList::numParameters)
        return;
    parameterList.setParameter (index, value);
    parameterList.flagWidgets (index, source);   // the widget that made the change is not flagged
}

void Kgrt3AudioProcessor::setParameterFromAudio (int index, float value)
{
    if ((unsigned) index >= (unsigned) KNGParameterList::numParameters)
        return;
    parameterList.setParameter (index, value);
    if (pluginController.hasEditor())   // not the framework's editor pointer: this is the audio thread
        parameterList.flagWidgets (index, nullptr);
}

bool Kgrt3AudioProcessor::saveStateToFile (const juce::String& path)
{
    auto state = parameterList.saveState();
    if (state == nullptr)
        return false;
    return state->writeTo (juce::File (path), KVProperty::getWriteFormat());
}

bool Kgrt3AudioProcessor::loadStateFromFile (const juce::String& path)
{
    const juce::File file (path);
    if (! file.existsAsFile())
        return false;
    auto state = KVUserFileXml::readFromFile (file);
    if (state == nullptr || ! parameterList.loadState (state.get()))
        return false;
    parameterList.getPresetManager (instrumentPreset)->usePreset (path, true);
    return true;
}

namespace
{
/** A notice in the editor's own white alert box, never blocking the caller:
    the box is made on the message thread whichever thread asks. */
void showNotice (const juce::String& message)
{
    juce::MessageManager::callAsync ([message] {
        KVAlertWindow::showAsync ("Korvane", message, false, nullptr, {});
    });
}
} // namespace

void Kgrt3AudioProcessor::setInstDir (const juce::String& folder)
{
    if (KVUtility::instanceCount != 1 || KVDSHelper::getNumInstruments() != 1)
    {
        showNotice ("It seems there are more than 1 instance of " + appName()
                    + " running. Instrument path setting requires only 1 instance running.");
        return;
    }
    if (KVProperty::readKey ("inst", appName(), "InstDir").toString() == folder)
    {
        showNotice ("This is the same path as existed.");
        return;
    }

    KVProperty::setKey ("inst", appName(), "InstDir", folder);
    // Voices must not read a database while it is being removed.
    waitForLoadingThread();
    suspendProcessing (true);
    instrument.audioModule.resetAllVoices();
    unloadInst();
    suspendProcessing (false);
    changeDB (instrument.dbName, true);
}

//==============================================================================
void Kgrt3AudioProcessor::waitForLoadingThread() const
{
    waitUntilStopped (*this);
}

juce::String Kgrt3AudioProcessor::getLoadingStatus() const
{
    const juce::ScopedLock lock (statusLock);
    return loadingStatus;
}

void Kgrt3AudioProcessor::setLoadingStatus (const juce::String& text)
{
    const juce::ScopedLock lock (statusLock);
    loadingStatus = text;
}

void Kgrt3AudioProcessor::changeDB (const std::string& dbName, bool removeOld, bool, bool)
{
    waitForLoadingThread();

    auto& info = LocalAppInfo::getInstance();
    const juce::File tuning (parameterList.tuningFilePath);
    if (parameterList.tuningFilePath.isEmpty() || ! tuning.existsAsFile()
        || tuning.getFileExtension().fromFirstOccurrenceOf (".", false, false) != juce::String (dbName))
        parameterList.tuningFilePath = info.getTunePath() + "/Tune_Default." + juce::String (dbName);
    // With no database in the pool there is no take to tune (a first
    // instance): the loading thread applies the file once the databases are in.
    if (! samplePool->getLoadedNames().empty())
        samplePool->loadTuning (parameterList.tuningFilePath.toStdString());

    // Already loaded for this instance: nothing to do.
    const bool held = std::find (heldDatabases.begin(), heldDatabases.end(), dbName) != heldDatabases.end();
    if (dbName == instrument.dbName && held && getLoadingStatus() == "Success")
        return;

    suspendProcessing (true);
    {
        // No voice may read a take, and the disk thread may not fill one,
        // while the database is removed.
        const KVDSHelper::ScopedSuspend diskSuspended;
        instrument.audioModule.resetAllVoices();
        instrument.audioModule.closeStreamFiles();

        if (removeOld)
        {
            auto old = std::find (heldDatabases.begin(), heldDatabases.end(), instrument.dbName);
            if (old != heldDatabases.end())
            {
                samplePool->removeDB (instrument.dbName);
                heldDatabases.erase (old);
            }
        }

        instrument.dbName = dbName;
        instrument.audioModule.refreshDatabaseNames();
    }
    showLoadingInEditor();
    startThread (juce::Thread::Priority::low);
}

void Kgrt3AudioProcessor::showLoadingInEditor()
{
    // changeDB runs on the message thread or on the host's state thread:
    // the editor is only touched on the message thread.
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor (getActiveEditor());
    if (editor == nullptr)
        return;
    juce::MessageManager::callAsync ([editor]
    {
        if (auto* e = dynamic_cast<Kgrt3AudioProcessorEditor*> (editor.getComponent()))
            e->showLoading();
    });
}

void Kgrt3AudioProcessor::run()
{
    suspendProcessing (true);
    const KVDSHelper::ScopedSuspend diskSuspended;
    setLoadingStatus ({});

    auto& info = LocalAppInfo::getInstance();
    juce::String status;
    const auto instDir = KVProperty::readKey ("inst", appName(), "InstDir").toString();
    if (instDir.contains ("NotFound"))
    {
        std::cerr << "Get Inst Dir Error" << std::endl;
        status = "InstDir Read Error; ";
    }

    auto addDatabase = [this, &instDir] (const std::string& name)
    {
        // One count in the pool per database this instance uses: counting
        // again on every reload would keep it loaded after the last user left.
        if (std::find (heldDatabases.begin(), heldDatabases.end(), name) != heldDatabases.end())
            return 0;
        // An instance going away (a host's scan makes and drops one at once)
        // does not wait for a whole library to load.
        // With the instrument, the pool has its configurator read each
        // database's attack-offset file once the database has loaded: the
        // common database's as well as the selected one's.
        const auto configPath = instDir + "/" + juce::String (name) + "_DBConfig.cf";
        const int code = samplePool->addDB (configPath.toStdString(), name, bufSize, &instrument,
                                            [this] { return threadShouldExit(); });
        if (code == 0)
            heldDatabases.push_back (name);
        return code;
    };

    int sum = 0;
    const bool hasCommon = KVProperty::readKey ("info", appName(), "HasCmInst").toString().getIntValue() != 0;
    if (hasCommon)
    {
        sum = addDatabase (info.getCommonDBName());
        status += juce::String (sum) + "; ";
    }
    sum += addDatabase (instrument.dbName);
    status += juce::String (sum) + "; ";

    if (sum == 0)
    {
        status = "Success";
        instrument.rebuildVoices();
        instrument.audioModule.sizeCyclePositions();
        configurator.loadSampleHelper1 (instrument.dbName);
        loadTunings();
    }

    setLoadingStatus (status);
    suspendProcessing (false);
    sendChangeMessage();
}

void Kgrt3AudioProcessor::loadTunings()
{
    // The common database's tunings, then the selected database's tuning file.
    auto& info = LocalAppInfo::getInstance();
    const juce::String commonExtension = "." + juce::String (info.getCommonDBName());
    const juce::File folder (info.getTunePath());
    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "Tune*", juce::File::findFiles))
            if (entry.getFile().getFileExtension() == commonExtension)
                samplePool->loadTuning (entry.getFile().getFullPathName().toStdString());
    samplePool->loadTuning (parameterList.tuningFilePath.toStdString());
}

void Kgrt3AudioProcessor::unloadInst()
{
    // The disk thread must hold no file of a database that is removed.
    const KVDSHelper::ScopedSuspend diskSuspended;
    instrument.audioModule.closeStreamFiles();
    for (const auto& name : heldDatabases)
        samplePool->removeDB (name);
    heldDatabases.clear();
}
