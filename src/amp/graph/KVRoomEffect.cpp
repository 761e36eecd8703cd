#include "amp/graph/KVRoomEffect.h"

#include "BinaryDataCab.h"

const char* KVRoomEffect::getImpulse (int& numBytes)
{
    return BinaryDataCab::getNamedResource ("room_wav", numBytes);
}

KVRoomEffect::KVRoomEffect()
{
    convolver.prepare (spec);
    int size = 0;
    const char* data = getImpulse (size);
    convolver.load (data, size);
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
