#pragma once

#include "support/GeneratedLibrary.h"

#include <gtest/gtest.h>

/** The generated library installed for a test that plays it: a failure to
    write it fails the calling test. */
inline void installGeneratedLibrary()
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;
}
