// kgrt-make-library [DIR]
//
// Writes the generated finger, pick and common sample databases into DIR
// (default: the instrument folder under the maker folder), their default
// tunings into the product's tuning folder, and records DIR as the setting
// "InstDir" so the next plug-in instance with the same folders loads it.

#include "KVLibraryWriter.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"

#include <juce_core/juce_core.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc > 2 || (argc == 2 && (juce::String (argv[1]) == "-h" || juce::String (argv[1]) == "--help")))
    {
        std::cout << "usage: kgrt-make-library [DIR]\n"
                     "Writes the generated sample library into DIR (default: "
                  << KVFirstStart::getDefaultInstrumentFolder() << ") and records DIR as \"InstDir\".\n";
        return argc == 2 ? 0 : 2;
    }

    KVFirstStart::install();

    const auto folder = argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]))
                                  : juce::File (KVFirstStart::getDefaultInstrumentFolder());
    const juce::File tuneFolder (LocalAppInfo::getInstance().getTunePath());

    juce::String error;
    KVLibraryWriter::Summary summary;
    if (! KVLibraryWriter::write (folder, tuneFolder, error, &summary))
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
