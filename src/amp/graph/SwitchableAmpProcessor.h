#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/graph/KVCrossFade.h"

#include <atomic>
#include <vector>

/** A chain that can be switched on and off with a 0.1 s linear crossfade
    between the dry and the processed signal; after switching off its content
    is reset once. Cuts host blocks into frames of at most 512 samples.

    Threads: setEnabled may be called from any thread; the request is taken
    over by the audio thread at the start of its next frame, so the fade and
    the reset flag belong to the audio thread alone. */
class SwitchableAmpProcessor : public AmpProcessor
{
public:
    static constexpr int maxFrame = 512;

    SwitchableAmpProcessor();

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    /** Resets the content, cancels a running on/off fade and takes a
        pending on/off request over at once (the owner resets while the audio
        is stopped). */
    void reset() override;

    /** Any thread. */
    virtual void setEnabled (bool on) { requestedEnabled.store (on); }
    /** The state last asked for. */
    bool isEnabled() const { return requestedEnabled.load(); }

    /** Audio thread, or the owner while no audio runs: the state last asked
        for holds from the next frame, without a fade and keeping the
        content (a chain that was silent, taken into play with a crossfade
        of its own). */
    virtual void takeOverAtOnce();

    bool isFading() const { return fade.isRunning(); }
    int getFadeLength() const { return fade.length; }

protected:
    virtual void processFrame (int numSamples, float* samples);
    virtual void processFrame (int numSamples, float* const* channels);

    /** Audio thread, frame start: applies a pending on/off request. */
    void takeOverRequest();
    /** Audio thread, once switched off and faded out: resets the content
        and cancels the fade, leaving requests to the next frame. */
    void clearContent();

    std::vector<float> frameLeft, frameRight;
    bool enabled = false;        // audio thread
    KVCrossFade fade;            // audio thread (rebuilt in setSampleRate)
    bool resetDone = true;       // audio thread

private:
    std::atomic<bool> requestedEnabled { false };
};
