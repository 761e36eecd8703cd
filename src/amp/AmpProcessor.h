#pragma once

/** A node of the amplifier processing graph: processes a block in place. */
class AmpProcessor
{
public:
    virtual ~AmpProcessor() = default;
    virtual void process (int numFrames, float** channels) = 0;
    virtual void setSampleRate (float rate) { sampleRate = rate; }
    virtual void reset() {}

protected:
    float sampleRate = 44100.0f;
};
