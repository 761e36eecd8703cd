/*
 * Turns preset XML into text and back for the tests, compares documents with golden files and
 * provides empty scratch folders. Text is made with the write format of KVUserFileXml, so a change
 * to that format shows up in the golden comparisons.
 */
#pragma once

#include "presets/KVUserFileXml.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace presettest
{
inline juce::String toText (const juce::XmlElement& e)
{
    return e.toString (KVUserFileXml::getWriteFormat());
}

inline juce::File fixture (const juce::String& name)
{
    return TestFolders::getSourceDir().getChildFile ("tests/fixtures/presets").getChildFile (name);
}

/** Compares a written document with its golden file (KGRT_UPDATE_GOLDEN=1 rewrites it). */
inline void expectGolden (const juce::XmlElement& e, const juce::String& name)
{
    const auto text = toText (e);
    const auto file = fixture (name);
    if (juce::SystemStats::getEnvironmentVariable ("KGRT_UPDATE_GOLDEN", {}) == "1")
        file.replaceWithText (text, false, false, nullptr);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE (file.existsAsFile()) << name.toStdString();
    EXPECT_EQ (file.loadFileAsString().toStdString(), text.toStdString()) << name.toStdString();
}

// Gives null for malformed text, so callers that dereference the result must pass well-formed XML.
inline std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return juce::parseXML (text);
}

/** A fresh empty folder below the test root. */
inline juce::File freshFolder (const juce::String& name)
{
    auto folder = TestFolders::getRoot().getChildFile ("work").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace presettest
