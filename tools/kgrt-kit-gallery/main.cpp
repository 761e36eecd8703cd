// kgrt-kit-gallery: draws one of each widget of the editor's kit, in each
// skin, bound to the plug-in's own parameters, into a PNG.

#include "KitGallery.h"
#include "XErrorGuard.h"
#include "plugin/PluginProcessor.h"

#include <iostream>

namespace
{
int run (const juce::StringArray& args)
{
    juce::String out;
    juce::StringPairArray assignments;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--param" && i + 1 < args.size() && args[i + 1].contains ("="))
        {
            ++i;
            assignments.set (args[i].upToFirstOccurrenceOf ("=", false, false).trim(),
                             args[i].fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
        {
            std::cerr << "usage: kgrt-kit-gallery --out FILE.png [--param ID=VALUE]...\n";
            return 2;
        }
    }
    if (out.isEmpty())
    {
        std::cerr << "kgrt-kit-gallery: --out FILE.png is required\n";
        return 2;
    }

    Kgrt3AudioProcessor processor;
    processor.waitForLoadingThread();
    auto& list = processor.getParameterList();
    for (const auto& key : assignments.getAllKeys())
    {
        const int id = key.getIntValue();
        if (list.getParam (id) == nullptr || ! key.containsOnly ("0123456789"))
        {
            std::cerr << "kgrt-kit-gallery: no parameter " << key << "\n";
            return 2;
        }
        list.setParameter (id, assignments[key].getFloatValue());
    }

    KitGallery gallery (processor, list);
    const auto image = gallery.render();
    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (out));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "kgrt-kit-gallery: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The gallery shows the product's alert box, a real window: an X error
    // about it (a hint the window manager has no atom for) must not end the
    // drawing, as it does not end a host.
    XErrorGuard::ignoreErrors();
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
