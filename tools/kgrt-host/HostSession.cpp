#include "HostSession.h"

#include "BundleDescription.h"
#include "LoadedModules.h"

#include <cmath>
#include <iostream>
#include <random>

namespace
{
/** The host's transport: a fixed tempo in 4/4, playing or stopped. */
class HostTransport final : public juce::AudioPlayHead
{
public:
    HostTransport (double sampleRate, double beatsPerMinute, bool isPlaying)
        : rate (sampleRate), bpm (beatsPerMinute), playing (isPlaying) {}

    void setTime (juce::int64 samples) { time = samples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        info.setTimeInSamples (playing ? time : 0);
        info.setTimeInSeconds (playing ? (double) time / rate : 0.0);
        const double ppq = playing ? (double) time / rate * bpm / 60.0 : 0.0;
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

private:
    double rate, bpm;
    bool playing;
    juce::int64 time = 0;
};

juce::String busDescription (const juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray parts;
    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        if (auto* bus = processor.getBus (isInput, i))
            parts.add (bus->getName() + " (" + juce::String (bus->getLastEnabledLayout().size()) + ")");
    return parts.isEmpty() ? "none" : parts.joinIntoString (", ");
}
} // namespace

HostSession::HostSession (juce::PluginDescription desc, std::unique_ptr<juce::AudioPluginInstance> instance)
    : description (std::move (desc)), plugin (std::move (instance))
{
}

HostSession::~HostSession()
{
    LoadedModules::keepMappedUntilExit();
}

std::unique_ptr<HostSession> HostSession::load (const juce::String& bundlePath, double rate, int block,
                                                juce::String& error)
{
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath));
    if (! bundle.exists())
    {
        error = "bundle not found: " + bundlePath;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::String message;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // A host scans a bundle once and keeps what it found; the factory's class
    // list says the same here without an instance made only to be dropped.
    // The scan is the fallback.
    if (auto described = BundleDescription::read (bundle))
    {
        description = *described;
        instance = format.createInstanceFromDescription (description, rate, block, message);
    }
    if (instance == nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());
        if (types.isEmpty())
        {
            error = "not a VST3 plug-in bundle: " + bundlePath;
            return nullptr;
        }
        description = *types[0];
        instance = format.createInstanceFromDescription (description, rate, block, message);
    }
    if (instance == nullptr)
    {
        error = "cannot create the plug-in: " + message;
        return nullptr;
    }

    instance->enableAllBuses();
    return std::unique_ptr<HostSession> (new HostSession (description, std::move (instance)));
}

void HostSession::printInfo (std::ostream& out) const
{
    // The parameters a host offers for automation; the others stand for the
    // MIDI controllers of the plug-in's mapping, which hosts leave out of
    // their automation lists.
    int automatable = 0;
    for (auto* parameter : plugin->getParameters())
        automatable += parameter->isAutomatable() ? 1 : 0;
    out << "name: " << description.name << "\n"
        << "vendor: " << description.manufacturerName << "\n"
        << "version: " << description.version << "\n"
        << "category: " << description.category << "\n"
        << "inputs: " << busDescription (*plugin, true) << "\n"
        << "outputs: " << busDescription (*plugin, false) << "\n"
        << "midi-in: " << (plugin->acceptsMidi() ? "yes" : "no") << "\n"
        << "midi-out: " << (plugin->producesMidi() ? "yes" : "no") << "\n"
        << "programs: " << std::max (1, plugin->getNumPrograms()) << "\n"
        << "parameters: " << automatable << "\n"
        << "controller-parameters: " << plugin->getParameters().size() - automatable << "\n"
        << "latency: " << plugin->getLatencySamples() << std::endl;
}

bool HostSession::applyParameters (const juce::StringPairArray& params, juce::String& error)
{
    for (const auto& id : params.getAllKeys())
    {
        // The plug-in's own id ("307") is published to hosts as a hash of its
        // text, and small hashes collide with small plain ids ("0" is
        // published as 48): the id is always the plug-in's own one, and a
        // published id is given as "vst3:ID".
        const auto publishedId = id.startsWith ("vst3:") ? id.fromFirstOccurrenceOf ("vst3:", false, false)
                                                         : juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
        juce::AudioProcessorParameter* found = nullptr;
        for (auto* parameter : plugin->getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (withId->getParameterID() == publishedId)
                    found = parameter;
        if (found == nullptr)
        {
            error = "no host parameter with id " + id;
            return false;
        }
        const float value = params[id].getFloatValue();
        if (value < 0.0f || value > 1.0f)
        {
            error = "parameter value out of 0..1: " + id + "=" + params[id];
            return false;
        }
        found->setValueNotifyingHost (value);
    }
    return true;
}

bool HostSession::loadMidi (const juce::String& path, double tempo, juce::MidiMessageSequence& sequence,
                            double& lengthSeconds, juce::String& error)
{
    juce::FileInputStream stream { juce::File (path) };
    juce::MidiFile file;
    if (! stream.openedOk() || ! file.readFrom (stream))
    {
        error = "cannot read MIDI file: " + path;
        return false;
    }

    // A file without tempo events plays at the host's tempo.
    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    const bool useHostTempo = tempos.getNumEvents() == 0 && file.getTimeFormat() > 0;
    if (! useHostTempo)
        file.convertTimestampTicksToSeconds();

    const double secondsPerTick = useHostTempo ? 60.0 / tempo / file.getTimeFormat() : 1.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
        {
            auto message = holder->message;
            message.setTimeStamp (message.getTimeStamp() * secondsPerTick);
            sequence.addEvent (message);
        }
    sequence.updateMatchedPairs();
    lengthSeconds = sequence.getEndTime();
    return true;
}

bool HostSession::writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate,
                            juce::String& error)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write WAV data to " + file.getFullPathName();
        return false;
    }
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

bool HostSession::writeMidi (const juce::File& file, const juce::MidiMessageSequence& events, double rate,
                             double tempo, juce::String& error)
{
    // A tick per frame when a quarter note is a whole number of frames the
    // file format can count, so the file keeps every event's exact frame.
    const double framesPerQuarter = rate * 60.0 / tempo;
    int ticksPerQuarter = 960;
    if (framesPerQuarter == std::floor (framesPerQuarter) && framesPerQuarter >= 960.0 && framesPerQuarter <= 32767.0)
        ticksPerQuarter = (int) framesPerQuarter;
    juce::MidiMessageSequence track;
    auto tempoEvent = juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / tempo));
    track.addEvent (tempoEvent, 0.0);
    for (const auto* holder : events)
    {
        // addEvent adds its time to the message's own: give the message its tick.
        const double seconds = holder->message.getTimeStamp() / rate;
        auto message = holder->message;
        message.setTimeStamp (std::round (seconds * tempo / 60.0 * ticksPerQuarter));
        track.addEvent (message);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! midi.writeTo (stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

bool HostSession::loadState (const juce::String& path, juce::String& error)
{
    if (path.isEmpty())
        return true;
    juce::MemoryBlock state;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).loadFileAsData (state))
    {
        error = "cannot read state file: " + path;
        return false;
    }
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

void HostSession::waitForDeviceTime (double startMs, int frame, double rate)
{
    const double dueMs = startMs + 1000.0 * frame / rate;
    const double nowMs = juce::Time::getMillisecondCounterHiRes();
    if (dueMs > nowMs)
        juce::Thread::sleep ((int) std::ceil (dueMs - nowMs));
}

bool HostSession::isMappedController (const juce::MidiMessage& message)
{
    return message.isController() || message.isPitchWheel() || message.isChannelPressure();
}

int HostSession::collectEvents (const juce::MidiMessageSequence& input, int& eventIndex, int start, int frames,
                                double rate, juce::MidiBuffer& midi)
{
    midi.clear();
    while (eventIndex < input.getNumEvents())
    {
        const auto& message = input.getEventPointer (eventIndex)->message;
        const auto frame = (int) std::floor (message.getTimeStamp() * rate);
        if (frame >= start + frames)
            break;
        // A VST3 plug-in gets controllers, pitch bend and pressure as changes
        // of the parameters its MIDI mapping names, and JUCE's hosting gives
        // such a change the block's first frame: the block ends before the
        // next one, so that it starts the next block, at its own frame, as a
        // DAW that passes each change's frame delivers it.
        if (frame > start && isMappedController (message))
            return frame - start;
        if (! message.isMetaEvent())
            midi.addEvent (message, std::max (0, frame - start));
        ++eventIndex;
    }
    return frames;
}

bool HostSession::readInput (const HostCommandLine& options, juce::MidiMessageSequence& input, double& midiLength,
                             juce::String& error)
{
    if (! applyParameters (options.params, error))
        return false;
    return options.midiFile.isEmpty() || loadMidi (options.midiFile, options.tempo, input, midiLength, error);
}

bool HostSession::play (const HostCommandLine& options, juce::String& error)
{
    juce::MidiMessageSequence input;
    double midiLength = 0.0;
    if (! readInput (options, input, midiLength, error))
        return false;
    const double seconds = options.seconds >= 0.0 ? options.seconds : midiLength;
    const double rate = options.rate;
    const auto totalFrames = (int) std::ceil (seconds * rate);

    // As a bounce: the plug-in waits for its samples, so the notes sound; but
    // paced like a sound card, with the editor's timers running in between.
    auto transport = std::make_unique<HostTransport> (rate, options.tempo, options.playing);
    auto& clock = *transport;
    liveTransport = std::move (transport);
    plugin->setPlayHead (&clock);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (rate, options.block);
    const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (std::max (1, channels), options.block);
    juce::MidiBuffer midi;
    int eventIndex = 0;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    for (int start = 0; start < totalFrames;)
    {
        while (juce::Time::getMillisecondCounterHiRes() - startMs < (double) start * 1000.0 / rate)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        const int frames = collectEvents (input, eventIndex, start, std::min (options.block, totalFrames - start),
                                          rate, midi);
        clock.setTime (start);
        block.setSize (block.getNumChannels(), frames, false, false, true);
        block.clear();
        plugin->processBlock (block, midi);
        start += frames;
    }
    return true;
}

bool HostSession::render (const HostCommandLine& options, juce::String& error)
{
    const double rate = options.rate;

    if (! options.stateAfterPrepare && ! loadState (options.loadState, error))
        return false;

    juce::MidiMessageSequence input;
    double midiLength = 0.0;
    if (! readInput (options, input, midiLength, error))
        return false;

    const double seconds = options.seconds >= 0.0 ? options.seconds
                                                  : (options.midiFile.isNotEmpty() ? midiLength + 2.0 : 4.0);
    const auto totalFrames = (int) std::ceil (seconds * rate);

    HostTransport transport (rate, options.tempo, options.playing);
    plugin->setPlayHead (&transport);
    if (options.realtime)
    {
        // As a user presses play once the instrument has loaded, not while it
        // loads: prepared once as for a bounce, the plug-in returns when its
        // samples are in; then it is prepared for real-time play.
        plugin->setNonRealtime (true);
        plugin->prepareToPlay (rate, options.block);
        plugin->releaseResources();
    }
    plugin->setNonRealtime (! options.realtime);
    plugin->prepareToPlay (rate, options.block);
    // The parameters set on the command line stand over the state's, in
    // either order.
    if (options.stateAfterPrepare && ! (loadState (options.loadState, error) && applyParameters (options.params, error)))
        return false;

    const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    const int outputs = plugin->getTotalNumOutputChannels();
    juce::AudioBuffer<float> output (std::max (1, outputs), totalFrames);
    output.clear();
    juce::AudioBuffer<float> block (std::max (1, channels), options.block);
    juce::MidiBuffer midi;
    juce::MidiMessageSequence midiOut;

    std::mt19937 random (1234);
    int eventIndex = 0;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    for (int start = 0; start < totalFrames;)
    {
        int frames = std::min (options.block, totalFrames - start);
        if (options.randomBlocks)
            frames = std::min (frames, (int) (random() % (unsigned) options.block) + 1);

        // A real-time host asks for a block when its device needs one, not as
        // fast as the plug-in can render: the loading and disk threads run in
        // between, as they would beside a sound card.
        if (options.realtime)
            waitForDeviceTime (startMs, start, rate);

        frames = collectEvents (input, eventIndex, start, frames, rate, midi);

        transport.setTime (start);
        block.setSize (block.getNumChannels(), frames, false, false, true);
        block.clear();
        plugin->processBlock (block, midi);

        for (int ch = 0; ch < outputs; ++ch)
            output.copyFrom (ch, start, block, ch, 0, frames);
        for (const auto metadata : midi)
        {
            auto message = metadata.getMessage();
            message.setTimeStamp ((double) (start + metadata.samplePosition));
            midiOut.addEvent (message);
        }
        start += frames;
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    if (! writeWav (juce::File::getCurrentWorkingDirectory().getChildFile (options.outFile), output, rate, error))
        return false;

    if (options.midiOutFile.isNotEmpty()
        && ! writeMidi (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiOutFile), midiOut, rate,
                        options.tempo, error))
        return false;

    if (options.saveState.isNotEmpty())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (options.saveState).replaceWithData (state.getData(), state.getSize()))
        {
            error = "cannot write state file: " + options.saveState;
            return false;
        }
    }
    return true;
}
