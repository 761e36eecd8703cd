#pragma once

#include <cstddef>
#include <cstdint>

/** Every version of each factory file that first start has installed, known
    by its length and 64-bit FNV-1a digest. A file in the maker folder that
    holds byte for byte one of them was written by the product and never
    changed by the user, so a newer version may replace it; anything else is
    the user's. The rows are made by tools/factory-versions from the
    repository's history and must list the version embedded now as well. */
class KVFactoryVersions
{
public:
    /** The 64-bit FNV-1a digest of a block of bytes. */
    static uint64_t digest (const void* data, size_t size);

    /** True when the bytes are one of the versions of the embedded resource
        of that name (as the binary-data namespace names it). */
    static bool isFactoryVersion (const char* resourceName, const void* data, size_t size);

    /** True when some version of the resource had this length: a file of
        another length need not be read to be known as the user's. */
    static bool hasVersionOfLength (const char* resourceName, int64_t length);

private:
    struct Version
    {
        const char* resourceName;
        int64_t length;
        uint64_t digest;
    };

    static const Version versions[];
    static const size_t numVersions;
};
