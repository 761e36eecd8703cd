/*
 * Stores a setting and proves it by reading it back: write() sets the key, compares the text that
 * read() returns, and on a difference calls reportFailure or, when none is set, shows a warning
 * box.
 */
#include "ui/pages/settings/KVSettingsWriter.h"

#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "ui/foundation/KVAlertWindow.h"

namespace
{
juce::String appName() { return juce::String (LocalAppInfo::getInstance().getAppName()); }
}

juce::String KVSettingsWriter::read (const juce::String& key)
{
    return KVProperty::readKey ("info", appName(), key).toString();
}

juce::String KVSettingsWriter::failureText (const juce::String& key)
{
    return "The setting \"" + key + "\" could not be saved: its settings file "
           + KVProperty::getSettingsFile ("info", appName()).getFullPathName()
           + " is missing or cannot be written. The change lasts until the plug-in is closed.";
}

bool KVSettingsWriter::write (const juce::String& key, const juce::String& value)
{
    KVProperty::setKey ("info", appName(), key, value);
    // Compared as text, so a "FileNotFound" or "KeyNotFound" reply also counts as not kept.
    if (read (key) == value)
        return true;
    if (reportFailure)
        reportFailure (key);
    else
        KVAlertWindow::showAsync ("Warning", failureText (key), false, nullptr, nullptr);
    return false;
}
