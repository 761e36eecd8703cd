#pragma once

/** One stage of the sample-rate converter chain. Audio thread only; built in
    prepareToPlay. Each call reads exactly the input frames that
    getExpectedInputNumber asked for. */
class SRC
{
public:
    virtual ~SRC() = default;
    virtual void interpolate (const float* in, int numIn, float* out, int numOut) = 0;
    virtual void interpolate (const float** in, int numIn, float** out, int numOut) = 0;
    /** Input frames needed to produce numOut output frames from the current state. */
    virtual int getExpectedInputNumber (int numOut) const = 0;
};
