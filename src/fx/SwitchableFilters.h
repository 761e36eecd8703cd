#pragma once

#include "amp/graph/RBJFilter.h"

#include <vector>

/** A list of filters run in series as one filter; it neither owns nor copies
    the list. An empty list passes the signal unchanged. */
class SwitchableFilters : public SwitchableFilter
{
public:
    explicit SwitchableFilters (const std::vector<RBJFilter*>* filters) : list (filters) {}

    void process (int numSamples, float* const* channels) override
    {
        const size_t count = list->size();
        for (size_t i = 0; i < count; ++i)
            (*list)[i]->process (numSamples, channels);
    }

    void processMono (int numSamples, float* samples) override
    {
        const size_t count = list->size();
        for (size_t i = 0; i < count; ++i)
            (*list)[i]->processMono (numSamples, samples);
    }

private:
    const std::vector<RBJFilter*>* list;
};
