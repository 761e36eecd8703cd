/*
 * Finds and replaces single text values in XML property lists, where a key element is followed by
 * its value element. Reading and writing take the same path: build the file's path, parse the
 * whole file, find the dict, find the key by its text, then take the element right after it.
 * Nothing is cached, so each call works on the file as it stands. A write edits the parsed tree
 * and then swaps in a complete new file.
 */
#include "presets/KVProperty.h"
#include "shared/KVSystemFolders.h"

juce::File KVProperty::getSettingsFile (const juce::String& section, const juce::String& appName)
{
    auto folderName = appName;
    // For "Abc_EXT2" the folder is "Abc", while the file name below keeps the full application
    // name.
    if (appName.containsIgnoreCase ("_ext"))
        folderName = appName.upToFirstOccurrenceOf ("_", false, false);

    return juce::File (KVSystemFolders::getMakerFolder() + "/" + folderName + "/Configs/com.korvane."
                       + appName + "." + section + ".plist");
}

juce::XmlElement* KVProperty::findSettingsElement (juce::XmlElement& document)
{
    if (document.getTagName().equalsIgnoreCase ("dict"))
        return &document;

    for (auto* child : document.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("dict"))
            return child;

    return nullptr;
}

juce::XmlElement::TextFormat KVProperty::getWriteFormat()
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

static juce::XmlElement* findKeyElement (juce::XmlElement& settings, const juce::String& key)
{
    for (auto* child : settings.getChildIterator())
        if (child->getAllSubText() == key)
            return child;
    return nullptr;
}

juce::var KVProperty::readKey (juce::String section, juce::String appName, juce::String key)
{
    const auto file = getSettingsFile (section, appName);
    if (! file.existsAsFile())
        return juce::var ("FileNotFound");

    // Answers for each failure below: an unparsable file, no dict, no such key, or a key with
    // nothing after it.
    juce::var answer ("KeyNotFound");
    auto document = juce::XmlDocument::parse (file);
    if (document == nullptr)
        return answer;

    auto* settings = findSettingsElement (*document);
    if (settings == nullptr)
        return answer;

    if (auto* keyElement = findKeyElement (*settings, key))
        if (auto* valueElement = keyElement->getNextElement())
            answer = valueElement->getAllSubText();

    return answer;
}

void KVProperty::setKey (juce::String section, juce::String appName, juce::String key, juce::String value)
{
    const auto file = getSettingsFile (section, appName);
    // The section's file must exist beforehand; setKey changes files but does not create them.
    if (! file.existsAsFile())
        return;

    auto document = juce::XmlDocument::parse (file);
    if (document == nullptr)
        return;

    auto* settings = findSettingsElement (*document);
    if (settings == nullptr)
        return;

    auto* keyElement = findKeyElement (*settings, key);
    auto* valueElement = keyElement != nullptr ? keyElement->getNextElement() : nullptr;

    // Changing the text in place keeps the value element's tag, so an "integer" element stays one.
    if (valueElement != nullptr && valueElement->getNumChildElements() == 1
        && valueElement->getFirstChildElement()->isTextElement())
    {
        valueElement->getFirstChildElement()->setText (value);
    }
    else if (valueElement != nullptr && valueElement->getNumChildElements() == 0)
    {
        valueElement->addTextElement (value);
    }
    else if (valueElement != nullptr)
    {
        // A value holding elements: replace its content, keep the element.
        valueElement->deleteAllChildElements();
        valueElement->addTextElement (value);
    }
    else
    {
        // A key without a value is the last child, so the string appended next lands right behind
        // it, where readKey looks.
        if (keyElement == nullptr)
            settings->createNewChildElement ("key")->addTextElement (key);
        settings->createNewChildElement ("string")->addTextElement (value);
    }

    // The target stays untouched until the new text is complete; a failed write returns before the
    // swap.
    juce::TemporaryFile temp (file);
    if (! document->writeTo (temp.getFile(), getWriteFormat()))
        return;
    temp.overwriteTargetFileWithTemporary();
}
