// kgrt-make-library [--bits 16|24] [DIR]
//
// Writes the generated finger, pick and common sample databases into DIR
// (default: the instrument folder under the maker folder), their default
// tunings into the product's tuning folder, and records DIR as the setting
// "InstDir" so the next plug-in instance with the same folders loads it.
// Takes are 24-bit records; --bits 16 writes the same takes at 16 bits.

#include "KVLibraryWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

#include <juce_core/juce_core.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    int bits = 24;
    if (const int at = args.indexOf ("--bits"); at >= 0)
    {
        bits = args[at + 1].getIntValue();
        args.removeRange (at, 2);
    }
    const bool help = args.contains ("-h") || args.contains ("--help");
    if (help || args.size() > 1 || (bits != 16 && bits != 24))
    {
        std::cout << "usage: kgrt-make-library [--bits 16|24] [DIR]\n"
                     "Writes the generated sample library (24-bit takes unless --bits 16) into DIR (default: "
                  << KVFirstStart::getDefaultInstrumentFolder() << ") and records DIR as \"InstDir\".\n";
        return help ? 0 : 2;
    }

    KVFirstStart::install();

    const auto folder = args.size() == 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[0])
                                         : juce::File (KVFirstStart::getDefaultInstrumentFolder());
    const juce::File tuneFolder (LocalAppInfo::getInstance().getTunePath());

    juce::String error;
    KVLibraryWriter::Summary summary;
    if (! KVLibraryWriter::write (folder, tuneFolder, error, &summary, bits))
    {
        std::cerr << "kgrt-make-library: " << error << std::endl;
        return 1;
    }

    KVProperty::setKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir", folder.getFullPathName());

    std::cout << "Wrote " << summary.records << " takes (" << summary.samples << " sample entries, "
              << juce::File::descriptionOfSizeInBytes (summary.bytes) << ") to " << folder.getFullPathName()
              << "\nTunings in " << tuneFolder.getFullPathName() << "\n\"InstDir\" = " << folder.getFullPathName()
              << std::endl;
    return 0;
}
