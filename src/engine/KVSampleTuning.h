#pragma once

#include <functional>
#include <string>
#include <vector>

class KVSample;

/** Tuning files: per-take pitch offsets (cents) and gains, as an XML
    document Infos / AuthorInfo Name / SampleInfo with one "sample" element
    per take. Element names are compared ignoring case, attribute names
    exactly. Loading thread or message thread. */
class KVSampleTuning
{
public:
    /** Limits of a value a tuning file may give; anything else rejects the file. */
    static constexpr int maxTuneCents = 2400;
    static constexpr float maxGain = 16.0f;

    /** One "sample" element: the keys of a take and its new values. */
    struct Entry
    {
        std::string dbName;
        std::string articulation;
        int rootNote = 0;
        int velLayer = 0;
        int cycle = 0;
        int tune = 0;
        float gain = 0.0f;
    };

    /** Writes the document for the takes in order; dbNameOf gives the
        DBName attribute (omitted when empty). False when nothing was written. */
    static bool save (const std::vector<KVSample*>& samples, const std::function<std::string (const KVSample&)>& dbNameOf,
                      const std::string& path, const std::string& name);

    /** Reads the entries; false when the file is not a tuning document (root
        other than Infos) or any entry's Tune or Gain is not a sane number.
        A document without SampleInfo has no entries and reads as true. */
    static bool read (const std::string& path, std::vector<Entry>& entries);
};
