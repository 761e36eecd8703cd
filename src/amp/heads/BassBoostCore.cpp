/*
 * Runs a buffer in place through a delay line, the clip model's input gain, the oversampled stage
 * and the output gain. Mono and stereo have their own process overload and delay line, but share
 * the model and the oversampling.
 */
#include "amp/heads/BassBoostCore.h"

// The last two arguments are ignored. oversampling receives the address of wrap's model, so wrap
// must be constructed first.
BassBoostCore::BassBoostCore (float outputDb, float, float)
    : wrap (std::make_unique<AlgebraicClipModel> (1.0f)), oversampling (&wrap.getModel())
{
    for (CircularBuffer* line : { (CircularBuffer*) &stereoDelay, (CircularBuffer*) &monoDelay })
    {
        line->changeSampleRate (44100.0f);
        line->resize();
    }
    auto& model = wrap.getModel();
    model.baseDist = 1.0f;
    KVAmpCompressorBasic::setLevel (model.outputGain, outputDb);
    addSubProcessor (&oversampling);
}

void BassBoostCore::process (int n, float* samples)
{
    monoDelay.beginBlock();
    monoDelay.process (samples, n);
    auto& model = wrap.getModel();
    model.inputGain.process (n, samples);
    oversampling.process (n, samples);
    model.outputGain.process (n, samples);
}

void BassBoostCore::process (int n, float* const* channels)
{
    stereoDelay.beginBlock();
    // Reads two channel pointers, so the caller must supply both.
    stereoDelay.process (channels[0], channels[1], n);
    auto& model = wrap.getModel();
    model.inputGain.process (n, channels);
    oversampling.process (n, channels);
    model.outputGain.process (n, channels);
}

void BassBoostCore::setSampleRate (float fs)
{
    // Both lines are resized because either overload may run next.
    for (CircularBuffer* line : { (CircularBuffer*) &stereoDelay, (CircularBuffer*) &monoDelay })
    {
        line->changeSampleRate (fs);
        line->resize();
    }
    oversampling.setSampleRate (fs);
    oversampling.reset();
    sampleRate = fs;
}

void BassBoostCore::reset()
{
    stereoDelay.reset();
    monoDelay.reset();
    oversampling.reset();
}
