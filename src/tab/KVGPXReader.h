#pragma once

#include "tab/KVTabSong.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** Reads a GPX file: unpacks its sector file system (compressed "BCFZ" or
    stored "BCFS") in memory, takes the "score.gpif" document from it and
    fills a song from that XML. Nothing is written to disk. Damaged input
    ends the unpacking early and leaves the song without tracks; no step
    reads outside the buffers it was given. */
class KVGPXReader
{
public:
    explicit KVGPXReader (bool fourStringMode) : fourString (fourStringMode) {}

    /** The decompressed image may not grow beyond this. */
    static constexpr size_t maxImageBytes = 16 * 1024 * 1024;
    static constexpr int sectorSize = 4096;

    /** Unpacks a whole GPX file and returns the bytes of its "score.gpif"
        entry; empty when the tag is unknown or no such entry exists. */
    static std::vector<uint8_t> extractDocument (const std::vector<uint8_t>& file);

    /** Decompresses a "BCFZ" stream (the bytes after the tag) into an image,
        dropping the leading "BCFS" tag of the result. */
    static std::vector<uint8_t> decompress (const uint8_t* data, size_t size);

    /** Walks the image's file entries and returns the named entry's bytes. */
    static std::vector<uint8_t> findFile (const std::vector<uint8_t>& image, const char* name);

    /** Fills the song from a score document; an unreadable one leaves it empty. */
    void parseSong (const std::vector<uint8_t>& document, KVTabSong& song);

private:
    bool fourString;
};
