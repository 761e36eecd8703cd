#pragma once

#include "KVLibraryWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

/** Writes the generated sample library into the redirected maker folder
    (once, and again over one an older generator wrote) and points "InstDir"
    at it, so a processor built next loads samples. */
inline bool installGeneratedLibrary (juce::String& error)
{
    KVFirstStart::install();
    const juce::File folder (KVFirstStart::getDefaultInstrumentFolder());
    if (! KVLibraryWriter::isCurrent (folder)
        && ! KVLibraryWriter::write (folder, juce::File (LocalAppInfo::getInstance().getTunePath()), error))
        return false;
    KVProperty::setKey ("inst", "KGRT", "InstDir", folder.getFullPathName());
    return true;
}
