/*
 * Turns takes into an XML tuning document and turns such a document back into plain entries.
 * Saving builds the whole tree in memory before it looks at the target path. Reading sends the
 * numbers of each SampleInfo child through two strict helpers and collects the results in a local
 * list. That list reaches the caller only after the last entry has passed, so a rejected file
 * leaves the caller's list empty, never half filled.
 */
#include "engine/KVSampleTuning.h"
#include "engine/KVDBConfigDocument.h"
#include "engine/KVSample.h"
#include "presets/KVUserFileXml.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
juce::String attributeText (const KVDBConfigDocument::Element& e, const char* name)
{
    return juce::String::fromUTF8 (e[name].c_str());
}

/** Decimal integer text: blanks, an optional sign, digits; empty reads as 0. */
bool readInteger (const KVDBConfigDocument::Element& e, const char* name, int& value)
{
    const auto text = attributeText (e, name).trim();
    value = text.getIntValue();
    if (text.isEmpty())
        return true;
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    // Nine digits at most keep the number inside an int. "-2400" passes; "12a", a lone "-" and ten
    // digits fail. The value is already written by then, so callers must go by the result.
    return digits.isNotEmpty() && digits.containsOnly ("0123456789") && digits.length() <= 9;
}

bool readGain (const KVDBConfigDocument::Element& e, float& value)
{
    const auto text = attributeText (e, "Gain").trim();
    if (text.isEmpty())
    {
        value = 0.0f;
        return true;
    }
    // Keeps out words such as "nan" before the conversion. It checks characters, not grammar:
    // "-0.5" gets through here and is refused by the range test below.
    if (! text.containsOnly ("0123456789.eE+-"))
        return false;
    const double parsed = text.getDoubleValue();
    value = static_cast<float> (parsed);
    return std::isfinite (parsed) && parsed >= 0.0 && parsed <= KVSampleTuning::maxGain;
}
} // namespace

bool KVSampleTuning::save (const std::vector<KVSample*>& samples, const std::function<std::string (const KVSample&)>& dbNameOf,
                           const std::string& path, const std::string& name)
{
    juce::XmlElement root ("Infos");
    root.createNewChildElement ("AuthorInfo")->setAttribute ("Name", juce::String (name));
    auto* sampleInfo = root.createNewChildElement ("SampleInfo");

    for (const auto* take : samples)
    {
        // Null takes are skipped, so the document may hold fewer elements than the list has slots.
        if (take == nullptr)
            continue;
        const auto& info = take->info;
        auto* e = sampleInfo->createNewChildElement ("sample");
        e->setAttribute ("ID", info.sampleId);
        const auto dbName = dbNameOf (*take);
        if (! dbName.empty())
            e->setAttribute ("DBName", juce::String (dbName));
        e->setAttribute ("Articulation", juce::String (info.groupName));
        e->setAttribute ("RootNote", info.rootNote);
        e->setAttribute ("VelLayer", info.velLayer);
        e->setAttribute ("Cycle", info.cycleIndex);
        e->setAttribute ("Tune", info.tune);
        e->setAttribute ("Gain", static_cast<double> (info.gain));
    }

    const juce::File file { juce::String (path) };
    // A relative path or a directory ends the save here, before anything is written.
    if (! juce::File::isAbsolutePath (juce::String (path)) || file.isDirectory())
        return false;
    return root.writeTo (file);
}

bool KVSampleTuning::read (const std::string& path, std::vector<Entry>& entries)
{
    // Cleared before any check, so every false return leaves no entries from an earlier call.
    entries.clear();
    if (! juce::File::isAbsolutePath (juce::String (path)))
        return false;
    const juce::File file { juce::String (path) };
    if (! file.existsAsFile())
        return false;

    // A tuning file holds an entry per take: read as plain records, the same
    // tree as the framework's reader gives, without its cost per attribute.
    juce::MemoryBlock bytes;
    KVDBConfigDocument::Element root;
    // The order matters: the size is tested first, so an oversized file is never loaded into
    // memory, and the root tag is looked at only after a successful parse.
    if (file.getSize() > KVUserFileXml::maxFileSize || ! file.loadFileAsData (bytes)
        || ! KVDBConfigDocument::parse (bytes.getData(), bytes.getSize(), root)
        || ! juce::String::fromUTF8 (root.tag.c_str()).equalsIgnoreCase ("Infos"))
        return false;

    const auto* sampleInfo = root.firstChildNamed ("SampleInfo");
    if (sampleInfo == nullptr)
        return true;

    std::vector<Entry> read;
    for (const auto& e : sampleInfo->children)
    {
        Entry entry;
        entry.dbName = e["DBName"];
        entry.articulation = e["Articulation"];
        const bool ok = readInteger (e, "RootNote", entry.rootNote) && readInteger (e, "VelLayer", entry.velLayer)
                        && readInteger (e, "Cycle", entry.cycle) && readInteger (e, "Tune", entry.tune)
                        && readGain (e, entry.gain);
        // One bad entry rejects the whole file. Tunes of -2400 and 2400 still pass, 2401 does not.
        // The nine-digit limit in readInteger also means abs cannot overflow.
        if (! ok || std::abs (entry.tune) > maxTuneCents)
            return false;
        read.push_back (std::move (entry));
    }
    entries = std::move (read);
    return true;
}
