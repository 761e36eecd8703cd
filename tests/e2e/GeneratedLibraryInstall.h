#pragma once

#include "KVLibraryWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

#include <gtest/gtest.h>

/** Writes the generated library into the default instrument folder once and
    points "InstDir" at it, as kgrt-make-library does for a user. */
inline void installGeneratedLibrary()
{
    KVFirstStart::install();
    const juce::File folder (KVFirstStart::getDefaultInstrumentFolder());
    if (! folder.getChildFile ("KGRTFg_DBConfig.cf").existsAsFile())
    {
        juce::String error;
        ASSERT_TRUE (KVLibraryWriter::write (folder, juce::File (LocalAppInfo::getInstance().getTunePath()), error))
            << error;
    }
    KVProperty::setKey ("inst", "KGRT", "InstDir", folder.getFullPathName());
}
