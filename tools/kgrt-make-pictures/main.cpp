// kgrt-make-pictures: draws every picture of the manifest into a PNG of the
// picture folder, or (--check) verifies that the committed PNGs are what the
// manifest draws today.

#include "PicturePainter.h"
#include "ui/foundation/KVFontInfo.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

int run (const juce::StringArray& args)
{
    juce::String manifestPath, dirPath;
    bool check = false;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--check") check = true;
        else if (args[i] == "--manifest" && i + 1 < args.size()) manifestPath = args[++i];
        else if (args[i] == "--dir" && i + 1 < args.size()) dirPath = args[++i];
        else
        {
            std::cerr << "usage: kgrt-make-pictures --manifest FILE.csv --dir FOLDER [--check]\n";
            return 2;
        }
    }
    const juce::File manifest (manifestPath), dir (dirPath);
    if (! manifest.existsAsFile() || dirPath.isEmpty())
    {
        std::cerr << "kgrt-make-pictures: need an existing --manifest and a --dir\n";
        return 2;
    }

    juce::Array<PictureSpec> rows;
    juce::String error;
    if (! PicturePainter::readManifest (manifest.loadFileAsString(), rows, error))
    {
        std::cerr << "kgrt-make-pictures: " << error << "\n";
        return 1;
    }

    dir.createDirectory();
    int failures = 0;
    juce::PNGImageFormat png;
    for (const auto& spec : rows)
    {
        const auto image = PicturePainter::draw (spec);
        const auto file = dir.getChildFile (spec.symbol + ".png");
        juce::MemoryOutputStream bytes;
        png.writeImageToStream (image, bytes);
        if (check)
        {
            // Compared as stored: a PNG keeps colours unpremultiplied, so a round trip
            // may move translucent pixels by one step.
            const auto drawn = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getDataSize());
            if (! samePixels (drawn, juce::ImageFileFormat::loadFrom (file)))
            {
                std::cerr << file.getFullPathName() << " differs from what the manifest draws\n";
                ++failures;
            }
            continue;
        }
        juce::MemoryBlock existing;
        if (! file.loadFileAsData (existing) || existing != bytes.getMemoryBlock())
            file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }
    std::cout << rows.size() << " pictures " << (check ? "checked" : "written") << "\n";
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Text drawn without a typeface of its own would take the system's sans-serif face, which differs
    // from machine to machine: the pictures must come out the same everywhere.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (KVFontInfo::embeddedFont (3).getTypefacePtr());
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
