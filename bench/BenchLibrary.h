#pragma once

// The generated sample library, written once into the benchmarks' folders
// and made the instrument folder, as a user's first start would.

#include "KVLibraryWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

inline bool installBenchLibrary()
{
    KVFirstStart::install();
    const juce::File folder (KVFirstStart::getDefaultInstrumentFolder());
    juce::String error;
    if (! KVLibraryWriter::isCurrent (folder)
        && ! KVLibraryWriter::write (folder, juce::File (LocalAppInfo::getInstance().getTunePath()), error))
        return false;
    KVProperty::setKey ("inst", "KGRT", "InstDir", folder.getFullPathName());
    return true;
}
