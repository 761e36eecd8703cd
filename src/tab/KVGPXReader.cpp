/*
 * Gets the score document out of a GPX container and hands it to KVGpifReader. extractDocument
 * looks at the four-byte tag, unpacks or copies the rest into an image, and findFile gathers the
 * wanted entry from the image's sectors. parseSong is a separate second call that takes those
 * bytes. Failure shows as an empty result, not as an error.
 */
#include "tab/KVGPXReader.h"

#include "tab/KVGpifReader.h"

#include <cstring>

namespace
{
/** Bits of a byte buffer, most significant first; reading past the end
    reports it instead of inventing bits. */
class BitReader
{
public:
    BitReader (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool readBit (int& bit)
    {
        if (bytePos >= size)
            return false;
        bit = (data[bytePos] >> (7 - bitPos)) & 1;
        if (++bitPos == 8)
        {
            bitPos = 0;
            ++bytePos;
        }
        return true;
    }

    bool readBitsHighFirst (int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i)
        {
            int bit = 0;
            if (! readBit (bit))
                return false;
            value = (value << 1) | bit;
        }
        return true;
    }

    // Offsets and lengths are stored this way round: the bits 1, 1, 0 give 3 here but 6 in
    // readBitsHighFirst.
    bool readBitsLowFirst (int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i)
        {
            int bit = 0;
            if (! readBit (bit))
                return false;
            value |= bit << i;
        }
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t bytePos = 0;
    int bitPos = 0;
};

// Reads four bytes, lowest first. There is no bounds check, so the caller must make sure that pos
// + 4 is within the image.
int32_t readInt32 (const std::vector<uint8_t>& image, size_t pos)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= (uint32_t) image[pos + i] << (8 * i);
    return (int32_t) v;
}
}

std::vector<uint8_t> KVGPXReader::decompress (const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image;
    if (size < 4)
        return image;

    const uint32_t expected = (uint32_t) data[0] | ((uint32_t) data[1] << 8) | ((uint32_t) data[2] << 16) | ((uint32_t) data[3] << 24);
    if (expected > maxImageBytes)
        return image;
    image.reserve (juce::jmin ((size_t) expected, (size_t) 1 << 20));   // the claim is not trusted

    BitReader bits (data + 4, size - 4);
    // Each round uses up at least one bit, so the loop ends even when a chunk adds nothing. The
    // size is tested only between chunks, so the last one may carry the image past the expected
    // size.
    while (image.size() < expected)
    {
        int flag = 0;
        if (! bits.readBit (flag))
            break;

        if (flag == 1)
        {
            int wordSize = 0, offset = 0, length = 0;
            if (! bits.readBitsHighFirst (4, wordSize) || ! bits.readBitsLowFirst (wordSize, offset)
                || ! bits.readBitsLowFirst (wordSize, length))
                break;
            // A reference before the image's start means a damaged stream.
            if ((size_t) offset > image.size())
                break;
            const size_t from = image.size() - (size_t) offset;
            // No more than offset bytes are copied, so the source ends where the image ended
            // before this chunk: offset 3 with length 10 copies 3 bytes.
            const int n = juce::jmin (offset, length);
            for (int i = 0; i < n; ++i)
                image.push_back (image[from + (size_t) i]);
        }
        else
        {
            int count = 0;
            if (! bits.readBitsLowFirst (2, count))
                break;
            bool ok = true;
            for (int i = 0; i < count && ok; ++i)
            {
                int byte = 0;
                ok = bits.readBitsHighFirst (8, byte);
                if (ok)
                    image.push_back ((uint8_t) byte);
            }
            if (! ok)
                break;
        }
    }

    if (image.size() < 4)
        return {};
    // The stored form loses its tag in extractDocument, so here it must go too for sector numbers
    // to mean the same in both.
    image.erase (image.begin(), image.begin() + 4);
    return image;
}

std::vector<uint8_t> KVGPXReader::findFile (const std::vector<uint8_t>& image, const char* name)
{
    std::vector<uint8_t> result;
    if (image.size() < 4100)
        return result;

    size_t p = sectorSize;
    while (p + 3 < image.size())
    {
        size_t next = p;
        // An entry has type 2 at its start, its name at 4, its size at 140 and its list of sector
        // numbers from 148 on.
        if (readInt32 (image, p) == 2 && p + 148 <= image.size())
        {
            char entryName[128] = {};
            for (size_t i = 0; i < 127 && image[p + 4 + i] != 0; ++i)
                entryName[i] = (char) image[p + 4 + i];
            const int64_t fileSize = juce::jmax (0, readInt32 (image, p + 140));
            const bool wanted = std::strcmp (entryName, name) == 0;
            // Of several entries with the same name the last one counts.
            if (wanted)
                result.clear();

            for (size_t list = p + 148; list + 4 <= image.size(); list += 4)
            {
                const int32_t sector = readInt32 (image, list);
                if (sector <= 0 || (size_t) sector >= image.size() / sectorSize + 1)
                    break;
                const size_t at = (size_t) sector * sectorSize;
                // The walk goes on behind the entry's furthest sector: an entry in sector 1 with
                // data in 2 and 3 leads to sector 4.
                next = juce::jmax (next, at);
                if (wanted && (int64_t) result.size() < fileSize && at < image.size())
                {
                    // The last sector is taken only in part: a size of 5000 gives 4096 bytes and
                    // then 904.
                    const size_t count = (size_t) juce::jmin ((int64_t) sectorSize, fileSize - (int64_t) result.size(),
                                                              (int64_t) (image.size() - at));
                    result.insert (result.end(), image.begin() + (long) at, image.begin() + (long) (at + count));
                }
            }
        }
        // Never walk back: a sector list that points before its entry would
        // otherwise bring the walk round to the same entry for ever.
        p = next + sectorSize;
    }
    return result;
}

std::vector<uint8_t> KVGPXReader::extractDocument (const std::vector<uint8_t>& file)
{
    if (file.size() < 4)
        return {};

    const std::string tag (file.begin(), file.begin() + 4);
    std::vector<uint8_t> image;
    if (tag == "BCFZ")
        image = decompress (file.data() + 4, file.size() - 4);
    else if (tag == "BCFS")
        image.assign (file.begin() + 4, file.end());
    else
        return {};

    return findFile (image, "score.gpif");
}

void KVGPXReader::parseSong (const std::vector<uint8_t>& document, KVTabSong& song)
{
    // A new reader for each song, because it collects the records of a document in its members.
    KVGpifReader reader (fourString);
    reader.parse (document, song);
}
