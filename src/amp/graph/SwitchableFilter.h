#pragma once

/** The root of every filter object of the amplifier and effects: in-place
    block processing of several channels or of one. */
class SwitchableFilter
{
public:
    virtual ~SwitchableFilter() = default;
    virtual void process (int numSamples, float* const* channels) = 0;
    virtual void processMono (int numSamples, float* samples) = 0;
};
