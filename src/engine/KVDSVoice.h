#pragma once

#include "engine/KVVoice.h"
#include "engine/SkipInHeadBuffer.h"
#include "engine/ZeroedPages.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

class KVInstrument;

/** A voice that plays its take's preloaded frames (the head) from memory and
    then alternates between two buffers that the process-wide disk thread
    refills from the packed file.

    The audio thread plays one buffer while the disk thread fills the other.
    Requests, the read positions and the note's generation are guarded by
    streamLock, a spin lock held only for a few stores or one buffer copy,
    never during a file read. The file of the take is opened and closed by
    the disk thread (or by the loading thread while the disk thread is
    suspended), never by the audio thread. */
class KVDSVoice final : public KVVoice
{
public:
    /** How long offline rendering waits for one refill before it ends the voice. */
    static constexpr int offlineWaitLimitMs = 2000;

    KVDSVoice (KVInstrument* instrument, Listener* listener, int numChannels, int bufferFrames);
    ~KVDSVoice() override;

    bool prepare (KVSample* sample, VoiceConfig& config, KVEnvelopeConfig& envelope, int layerType,
                  int layerIndex) override;
    void updateVoicePos() override;
    int renderRun (float* left, float* right, int frames) override;
    void processFrameHelper (double position, float* left, float* right) override;
    void getAudioSamples (unsigned long long frame, float* left, float* right) override;
    void resample (unsigned long long frame, float fraction, float* left, float* right) override;

    /** Frame k (0 or 1) after the block being played. */
    void getFutureSamples (float* left, float* right, int k);

    /** Disk thread: fills the requested buffers, keeps the take's file open
        while the voice streams and closes it once the voice has ended. */
    void serveRequests();

    /** Closes the file this voice holds open. Loading thread with the disk
        thread suspended, or the destructor. */
    void closeStreamFile();

    SkipInHeadBuffer& getSkip() { return *skip; }

    int32_t currentBlock = 0;
    const int32_t bufferFrames;
    int32_t playingBuffer = -1;
    std::atomic<uint64_t> readPosition { 0 };   // streamLock for writes
    std::atomic<uint64_t> readEnd { 0 };        // streamLock for writes

private:
    /** Audio thread: the note ended; no more reads for it. */
    void onReset() override;
    /** Reads buffer b from position r for fill request `request`; returns
        the position after it. Disk thread. */
    uint64_t fillDSBuffer (int b, KVSample* s, uint64_t r, uint32_t gen, uint32_t request);
    /** Asks the disk thread to refill buffer b (streamLock held). */
    void requestFill (int b);
    /** The buffer being played once its latest fill has landed; null while
        the disk thread may still be writing it (audio thread). */
    const float* playingFrames() const;
    float frameOf (unsigned long long i, int channel) const;
    /** The block's frames when they lie in one array (null otherwise); held: how many. */
    const float* contiguousFrames (unsigned long long& held) const;
    /** Interpolates frame i + t when its four frames lie in one array; false otherwise. */
    bool resampleInBlock (unsigned long long i, float t, float* left, float* right);
    void headFrame (unsigned long long f, float* left, float* right) const;
    void waitForDiskOffline();
    /** Remembers [from, until) as the positions where updateVoicePos needs no more than the step. */
    void keepSteady (double from, double until);
    /** Renders the frames from the current one on that are the steady case
        (see the definition); returns how many, 0 when this one is not. */
    int steadyFrames (const RunConstants& run, float* left, float* right, int frames);

    KVInstrument* owner;
    const int channels;
    juce::SpinLock streamLock;
    int pendingMask = 0;           // streamLock: bit b asks for buffer b
    uint32_t generation = 0;       // streamLock: grows with every start and end
    bool wantsFile = false;        // streamLock
    bool readFailed = false;       // streamLock: a read found nothing before the take's end
    // Fill requests per buffer, counted by the audio thread (under
    // streamLock), and the last request whose fill has landed (disk thread,
    // under streamLock, published with release). A buffer is only read while
    // the two agree: the disk thread writes a buffer only for a request, and
    // the audio thread asks again only when it leaves the buffer.
    uint32_t requestedFill[2] {};
    std::atomic<uint32_t> servedFill[2] {};
    std::unique_ptr<ZeroedPages> bufferMemory;   // both buffers
    float* buffers[2] {};                          // bufferFrames x 2 channels each, in bufferMemory
    size_t bufferFloats = 0;
    KVSample* openedSample = nullptr;   // disk thread (loading thread while suspended)
    int runOffline = -1;                // audio thread: the host's offline flag during a run, -1 outside one
    double steadyFrom = 0.0, steadyUntil = 0.0;   // audio thread: see keepSteady
    int steadyHeadState = 0;
    float previousFrame[2] {};
    float lookAhead[2][4] {};
    std::unique_ptr<SkipInHeadBuffer> skip;
};
