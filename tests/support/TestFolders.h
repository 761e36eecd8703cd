#pragma once

#include <juce_core/juce_core.h>

/** The folders tests run in: a temporary root for the product's maker and
    cache folders, and the paths of the checkout. */
class TestFolders
{
public:
    /** Points KORVANE_HOME and XDG_CACHE_HOME at a new temporary folder. */
    static void redirectToTemporaryRoot();
    static void removeTemporaryRoot();

    /** Empties the maker folder, so the next instance starts as on a fresh install. */
    static void resetMakerFolder();

    static juce::File getRoot();
    static juce::File getMakerFolder();
    static juce::File getSourceDir();
    static juce::File getTestDataDir();
};
