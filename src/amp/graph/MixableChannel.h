#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/graph/KVFadeIn.h"
#include "amp/graph/KVFadeOut.h"
#include "amp/graph/VolCtrl.h"

#include <atomic>
#include <vector>

/** An output channel of the rack: preprocess computes the channel's own
    output (volume, the channel's processing, a linear fade-in or a decibel
    fade-out) into its buffers; process adds them into the mix.

    Threads: setOn may be called from any thread; the audio thread starts the
    fades when it takes the request over at the next frame. */
class MixableChannel : public AmpProcessor, public MixableChannelGain
{
public:
    MixableChannel();

    /** Audio thread: the frame's output into outLeft/outRight (n <= 512). */
    void preprocess (int n, const float* const* input);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    /** Cancels a running fade and takes a pending on/off request over at
        once. */
    void reset() override;

    /** Any thread. */
    void setOn (bool on) { requestedOn.store (on); }
    bool isOn() const { return requestedOn.load(); }
    bool isActive() const { return active; }

    const std::vector<float>& getOutLeft() const { return outLeft; }
    const std::vector<float>& getOutRight() const { return outRight; }

protected:
    virtual void doProcess (int n, float* samples) = 0;
    virtual void doProcess (int n, float* const* channels) = 0;

    KVFadeOut fadeOut { FadeType::Decibel };
    KVFadeIn fadeIn { FadeType::Linear };
    bool on = false;   // audio thread
    std::vector<float> outLeft, outRight;
    bool active = false;

private:
    void takeOverOn();
    std::atomic<bool> requestedOn { false };
};
