#include "presets/KVFirstStart.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFactoryVersions.h"
#include "presets/KVProperty.h"

#include "KGRTBinaryData.h"

juce::String KVFirstStart::getDefaultInstrumentFolder()
{
    return LocalAppInfo::getInstance().getRootPath() + "/Instruments";
}

juce::StringPairArray KVFirstStart::getDefaultSettings (const juce::String& section)
{
    juce::StringPairArray values;
    if (section == "info")
    {
        values.set ("Language", "English");
        values.set ("Version", "3.5.0");
        values.set ("BufSize", "8192");
        values.set ("PurgeAtStart", "0");
        values.set ("HasCmInst", "1");
        values.set ("GLEnabled", "true");
        values.set ("midiOut", "false");
    }
    else if (section == "inst")
    {
        values.set ("InstDir", getDefaultInstrumentFolder());
        values.set ("SampleVersion", "1");
    }
    return values;
}

void KVFirstStart::createFolders()
{
    auto& info = LocalAppInfo::getInstance();
    for (const auto& path : { info.getRootPath() + "/Configs", info.getPresetsPath(), info.getTunePath(),
                              info.getLocalisationPath(), info.getRiffPath(), info.getPatternPath(),
                              info.getChordPath(), info.getTabPath(), getDefaultInstrumentFolder() })
        juce::File (path).createDirectory();

    // The folders of the effect and amplifier preset libraries.
    const auto maker = info.getKVPath();
    for (const char* sub : { "/FX/Compressor", "/FX/Echo", "/FX/EQ", "/FX/Reverb", "/AMP/Guitar" })
        juce::File (maker + sub).createDirectory();
}

void KVFirstStart::installSettingsFile (const juce::String& section)
{
    const auto file = KVProperty::getSettingsFile (section, LocalAppInfo::getInstance().getAppName());
    if (file.existsAsFile())
    {
        auto document = juce::XmlDocument::parse (file);
        if (document != nullptr && KVProperty::findSettingsElement (*document) != nullptr)
            return;
        // Unreadable: keep it aside rather than lose it, and start from the defaults.
        file.moveFileTo (file.withFileExtension (".plist.corrupt"));
    }
    else if (file.isDirectory())
    {
        return;
    }

    juce::XmlElement plist ("plist");
    plist.setAttribute ("version", "1.0");
    auto* dict = plist.createNewChildElement ("dict");
    const auto defaults = getDefaultSettings (section);
    for (const auto& key : defaults.getAllKeys())
    {
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (defaults[key]);
    }

    juce::TemporaryFile temp (file);
    if (plist.writeTo (temp.getFile(), KVProperty::getWriteFormat()))
        temp.overwriteTargetFileWithTemporary();
}

void KVFirstStart::installResource (const char* resourceName, const juce::File& target)
{
    int size = 0;
    const char* data = KGRTBinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return;
    if (target.exists() && ! isUntouchedEarlierVersion (resourceName, target, data, (size_t) size))
        return;
    target.getParentDirectory().createDirectory();
    // Through a temporary file: a failed write leaves what was there.
    juce::TemporaryFile temp (target);
    if (temp.getFile().replaceWithData (data, (size_t) size))
        temp.overwriteTargetFileWithTemporary();
}

bool KVFirstStart::isUntouchedEarlierVersion (const char* resourceName, const juce::File& file,
                                              const char* current, size_t currentSize)
{
    // Only a file this product wrote, as one of its versions wrote it, is its
    // own to bring up to date; whatever the user edited, saved over or put
    // there is kept. A length no version had is the user's without reading.
    if (! file.existsAsFile() || ! KVFactoryVersions::hasVersionOfLength (resourceName, file.getSize()))
        return false;
    juce::MemoryBlock content;
    if (! file.loadFileAsData (content))
        return false;
    if (content.matches (current, currentSize))
        return false;   // up to date already
    return KVFactoryVersions::isFactoryVersion (resourceName, content.getData(), content.getSize());
}

void KVFirstStart::install()
{
    createFolders();
    installSettingsFile ("info");
    installSettingsFile ("inst");

    auto& info = LocalAppInfo::getInstance();
    installResource ("Translation_EN_txt", juce::File (info.getLocalisationPath() + "/Translation_EN.txt"));
    installResource ("Translation_CN_txt", juce::File (info.getLocalisationPath() + "/Translation_CN.txt"));
    installFactoryContent();
}

void KVFirstStart::installFactoryContent()
{
    // The default instrument preset, chord bank, strum patterns and riff, so a
    // fresh installation plays something at once. A file an earlier version
    // installed is brought up to date while the user has not changed it; a
    // file the user edited or replaced is never overwritten.
    auto& info = LocalAppInfo::getInstance();
    const auto instrumentExtension = juce::String (info.getAppName()).toLowerCase() + "state";
    installResource ("Default_kgrtstate", juce::File (info.getPresetsPath() + "/Default." + instrumentExtension));
    installResource ("Default_chords", juce::File (info.getChordPath() + "/Default.chords"));
    for (int i = 1; i <= 8; ++i)
    {
        const auto resourceName = "Default_Pattern_" + juce::String (i) + "_strumseq";
        installResource (resourceName.toRawUTF8(), juce::File (info.getPatternPath() + "/Default " + juce::String (i) + ".strumseq"));
    }
    installResource ("Default_griff", juce::File (info.getRiffPath() + "/Default.griff"));
    installResource ("Welcome_gpx", juce::File (info.getTabPath() + "/Welcome.gpx"));
}
