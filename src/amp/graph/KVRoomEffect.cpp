#include "amp/graph/KVRoomEffect.h"

#include "BinaryDataCab.h"

const char* KVRoomEffect::getImpulse (int& numBytes)
{
    return BinaryDataCab::getNamedResource ("room_wav", numBytes);
}

const juce::MemoryBlock& KVRoomEffect::getPlayedImpulse()
{
    static const juce::MemoryBlock played = [] {
        int size = 0;
        const char* data = getImpulse (size);
        return ConvolutionProcessor::scaledImage (data, size);
    }();
    return played;
}

KVRoomEffect::KVRoomEffect()
{
    // Loaded before the preparation, which builds it: the first block
    // convolves with the room, not with the engine's unit response that a
    // background load would crossfade from.
    const auto& played = getPlayedImpulse();
    convolver.load (played.getData(), (int) played.getSize());
    convolver.prepare (spec);
}

void KVRoomEffect::setSampleRate (float fs)
{
    PannedOutputChannel::setSampleRate (fs);
    spec.sampleRate = fs;
    // The preparation rebuilds the engine from the room's response at the
    // new rate; loading it again would build it once more in the background
    // and crossfade to it whenever that was done.
    convolver.prepare (spec);
}

void KVRoomEffect::reset()
{
    MixableChannel::reset();
    convolver.reset();
}

void KVRoomEffect::settle()
{
    reset();
    convolver.settle();
}
