/*
 * Loads the Linux module inside a VST3 bundle, asks its factory for the class list and turns the
 * first audio processor class into a JUCE plug-in description. moduleOf() finds the library,
 * OpenModule holds it between its entry and exit calls, and read() copies the texts and ids out
 * while it is open. Failure to find or enter the module shows up as a null factory, which read()
 * passes on as a null result.
 */
#include "BundleDescription.h"

#include "LoadedModules.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <array>
#include <cstring>

namespace
{
// The framework matches a description to a factory class by two hashes of
// the class id: of its four words, and of its raw bytes (kept for
// descriptions saved by old versions). Bytes are widened as signed chars.
template <typename Items>
int hashOf (const Items& items)
{
    // Unsigned arithmetic makes the overflow wrap in a defined way. Items 1 and 2 give 1, then 1 *
    // 31 + 2 = 33. Changing the factor, the start value or the order would break matching with the
    // framework's ids.
    juce::uint32 value = 0;
    for (auto item : items)
        value = value * 31 + (juce::uint32) item;
    return (int) value;
}

std::array<juce::uint32, 4> wordsOf (const Steinberg::TUID& tuid)
{
    const Steinberg::FUID id (tuid);
    return { id.getLong1(), id.getLong2(), id.getLong3(), id.getLong4() };
}

juce::String text (const char* s, size_t size)
{
    // The factory's fields are fixed-size arrays, and strnlen stops at the array's end if one is
    // filled without a terminator. Callers must therefore pass sizeof the array itself.
    return juce::String (juce::CharPointer_UTF8 (s), juce::CharPointer_UTF8 (s + strnlen (s, size))).trim();
}

juce::File moduleOf (const juce::File& bundle)
{
    // For "Foo.vst3" this is Contents/x86_64-linux/Foo.so. If it does not exist, the empty File
    // makes OpenModule give up without loading anything.
    const auto folder = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    const auto named = folder.getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    return named.existsAsFile() ? named : juce::File();
}

/** The module's factory between its entry and exit calls. */
class OpenModule
{
public:
    explicit OpenModule (const juce::File& file)
    {
        if (! file.existsAsFile() || ! library.open (file.getFullPathName()))
            return;
        using Entry = bool (*) (void*);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto entry = (Entry) library.getFunction ("ModuleEntry");
        exit = (Exit) library.getFunction ("ModuleExit");
        auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
        if (entry == nullptr || exit == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
        {
            // The destructor calls exit whenever it is set, so it is cleared here: ModuleExit must
            // not run for a module whose entry did not succeed.
            exit = nullptr;
            return;
        }
        factory = getFactory();
    }

    ~OpenModule()
    {
        // The factory lives in the module's code, so it is released before ModuleExit. The library
        // member is destroyed only after this body, so the module is still loaded throughout.
        if (factory != nullptr)
            factory->release();
        if (exit != nullptr)
            exit();
        LoadedModules::keepMappedUntilExit();
    }

    Steinberg::IPluginFactory* factory = nullptr;

private:
    using Exit = bool (*)();
    juce::DynamicLibrary library;
    Exit exit = nullptr;
};
} // namespace

std::unique_ptr<juce::PluginDescription> BundleDescription::read (const juce::File& bundle)
{
    OpenModule module (moduleOf (bundle));
    if (module.factory == nullptr)
        return nullptr;

    Steinberg::PFactoryInfo factoryInfo;
    module.factory->getFactoryInfo (&factoryInfo);
    // Optional newer interface: while it stays null, version and subcategories are skipped. A
    // successful query adds a reference, which is released below before the module closes.
    Steinberg::IPluginFactory2* factory2 = nullptr;
    module.factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2);

    std::unique_ptr<juce::PluginDescription> found;
    for (Steinberg::int32 i = 0; i < module.factory->countClasses() && found == nullptr; ++i)
    {
        Steinberg::PClassInfo info;
        if (module.factory->getClassInfo (i, &info) != Steinberg::kResultOk
            || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;
        found = std::make_unique<juce::PluginDescription>();
        auto& d = *found;
        d.name = d.descriptiveName = text (info.name, sizeof (info.name));
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = bundle.getFullPathName();
        d.lastFileModTime = bundle.getLastModificationTime();
        d.lastInfoUpdateTime = juce::Time::getCurrentTime();
        d.manufacturerName = text (factoryInfo.vendor, sizeof (factoryInfo.vendor));
        d.uniqueId = hashOf (wordsOf (info.cid));
        d.deprecatedUid = hashOf (info.cid);
        Steinberg::PClassInfo2 info2;
        if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
        {
            d.version = text (info2.version, sizeof (info2.version));
            d.category = text (info2.subCategories, sizeof (info2.subCategories));
            if (d.manufacturerName.isEmpty())
                d.manufacturerName = text (info2.vendor, sizeof (info2.vendor));
        }
        // The fallback is the general class category, which does not contain "Instrument".
        // Subcategories such as "Instrument|Synth" are what set isInstrument.
        if (d.category.isEmpty())
            d.category = text (info.category, sizeof (info.category));
        d.isInstrument = d.category.containsIgnoreCase ("Instrument");
    }
    if (factory2 != nullptr)
        factory2->release();
    return found;
}
