#include "shared/KVSharedTables.h"
#include "shared/KVSystemFolders.h"

juce::String cacheDirPath()
{
    return KVSystemFolders::getCacheFolder();
}

const juce::String riffNoteDispTypes[6] = { "Fret", "Pitch", "Pitch & Fret", "Velocity", "Duration", "Off Velocity" };

const juce::String KeyboardSkinNames[3] = { "Control Keys", "Seaboard Keys", "Dark Keys" };
const int keyboardSkinIndex_[3] = { 1, 2, 3 };
