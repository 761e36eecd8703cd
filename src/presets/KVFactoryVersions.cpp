/*
 * Tells whether a block of bytes is one of the recorded versions of a named resource. The table
 * holds a name, a length and a digest per version, and a resource may have several rows. Checks go
 * from cheap to costly: the length is looked up first, and only a length known for that resource
 * leads to hashing the bytes and searching for the digest. KVFirstStart uses the length check
 * alone before it reads a file, then passes the whole content. The table is constant, so calls
 * share no changing state and may come in any order.
 */
#include "presets/KVFactoryVersions.h"

#include <cstring>

// Made by tools/factory-versions/list_factory_versions.py.
const KVFactoryVersions::Version KVFactoryVersions::versions[] = {
    { "Default_kgrtstate", 299, 0x7f2e3f4d415af378ull },
    { "Default_kgrtstate", 524, 0xa46b0b69f0391156ull },
    { "Default_kgrtstate", 524, 0xbb36170386b8d008ull },
    { "Default_chords", 5990, 0x98d0e55e9d217fefull },
    { "Default_Pattern_1_strumseq", 589, 0x3e971b3859645fc5ull },
    { "Default_Pattern_2_strumseq", 480, 0x917724d814a66801ull },
    { "Default_Pattern_3_strumseq", 586, 0xcaa3a872f25b690dull },
    { "Default_Pattern_4_strumseq", 374, 0x0098cc51baf50769ull },
    { "Default_Pattern_5_strumseq", 801, 0x7657f42eb9c6d501ull },
    { "Default_Pattern_6_strumseq", 584, 0xc5deee281a318ee9ull },
    { "Default_Pattern_7_strumseq", 586, 0xc70343448d8640e5ull },
    { "Default_Pattern_8_strumseq", 317, 0x38481822d85ba27aull },
    { "Default_griff", 7494, 0xd30c89fb2e9b8ab2ull },
    { "Default_griff", 7504, 0x2ea75e4014232d49ull },
    { "Welcome_gpx", 32772, 0x29c5777f674ccbc1ull },
    { "Welcome_gpx", 69636, 0x500df94b5b3f65b6ull },
    { "Translation_EN_txt", 161, 0xeb9a896ebe9bc4a0ull },
    { "Translation_EN_txt", 1089, 0x5452562f062b73efull },
    { "Translation_EN_txt", 3395, 0xa0e77edd6b679f10ull },
    { "Translation_EN_txt", 5007, 0xd34f1eb296872b97ull },
    { "Translation_EN_txt", 5172, 0x2c0b517b375ae278ull },
    { "Translation_EN_txt", 4031, 0xe0798f0d262414b5ull },
    { "Translation_EN_txt", 3873, 0x96ade88709a0c4b2ull },
    { "Translation_EN_txt", 4113, 0xfd2b43c95679dea7ull },
    { "Translation_EN_txt", 4137, 0x320873370e7411e0ull },
    { "Translation_EN_txt", 9013, 0x49594f02fbf4ff8bull },
    { "Translation_EN_txt", 9739, 0x77685944a6b14f8cull },
    { "Translation_EN_txt", 10356, 0x587a1f0262693b8dull },
    { "Translation_EN_txt", 6501, 0x6701d190882d865eull },
    { "Translation_EN_txt", 13353, 0x44636111d69d0987ull },
    { "Translation_EN_txt", 13575, 0xd26288c1e7cd43beull },
    { "Translation_EN_txt", 14737, 0x749bc9377a82d312ull },
    { "Translation_EN_txt", 13741, 0x28841194c2648544ull },
    { "Translation_EN_txt", 13922, 0xb2cb35752930ce1aull },
    { "Translation_EN_txt", 13875, 0x0411314996ac949bull },
    { "Translation_EN_txt", 15219, 0x71c537c2b16b0a6bull },
    { "Translation_EN_txt", 15607, 0xa07fff1ccf3aa668ull },
    { "Translation_EN_txt", 15829, 0xd916eca5fa148e1dull },
    { "Translation_EN_txt", 16398, 0x368b9c7b67b7bca8ull },
    { "Translation_EN_txt", 16597, 0xaf1c2525a3e89131ull },
    { "Translation_EN_txt", 16847, 0xa74588ecde7e5e1bull },
    { "Translation_CN_txt", 1044, 0x02acdcd051abb471ull },
    { "Translation_CN_txt", 3321, 0x9f7ecc4330cea4adull },
    { "Translation_CN_txt", 2720, 0xbafa7e164d1a6df7ull },
    { "Translation_CN_txt", 5085, 0x9300eecb93646c72ull },
    { "Translation_CN_txt", 1650, 0x1eab9c3b9c5b9097ull },
    { "Translation_CN_txt", 1519, 0x6f6fd7972c2f1d49ull },
    { "Translation_CN_txt", 1763, 0xb5124041e11ee6adull },
    { "Translation_CN_txt", 4997, 0xdf97d88e04e64583ull },
    { "Translation_CN_txt", 1788, 0x69df1b9b0711ebfcull },
    { "Translation_CN_txt", 8960, 0xbaf7da1d02d1b408ull },
    { "Translation_CN_txt", 9686, 0x470cbfdc53207cadull },
    { "Translation_CN_txt", 10272, 0x5e8e6405935b5642ull },
    { "Translation_CN_txt", 3978, 0x89d2ee152a366134ull },
    { "Translation_CN_txt", 13094, 0x7c6275df4d23e3c8ull },
    { "Translation_CN_txt", 13328, 0x555fcddf6de03c7cull },
    { "Translation_CN_txt", 14476, 0x363e8b74347cf3e4ull },
    { "Translation_CN_txt", 13481, 0x3ac635622feddcb2ull },
    { "Translation_CN_txt", 13623, 0xf3cac3bc66853574ull },
    { "Translation_CN_txt", 13590, 0x3260803409f66ff4ull },
    { "Translation_CN_txt", 14927, 0x053b6cf50cd8a043ull },
    { "Translation_CN_txt", 15314, 0xd6b4e9be94609883ull },
    { "Translation_CN_txt", 15548, 0x5ca09665d30d42bbull },
    { "Translation_CN_txt", 16077, 0x880eabfcb8a69639ull },
    { "Translation_CN_txt", 16277, 0xcae3585561058cd7ull },
    { "Translation_CN_txt", 16519, 0xfde357dcacb26685ull },
};

// Computed from the table, so a new row needs no second edit. It has to stay below the table in
// this file: the header declares the array without a size, and sizeof needs the complete type.
const size_t KVFactoryVersions::numVersions = sizeof (versions) / sizeof (versions[0]);

// Folds the bytes into the hash one at a time, so their order matters. With no bytes the starting
// value comes back unchanged.
uint64_t KVFactoryVersions::digest (const void* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    // Read as unsigned so that a byte such as 0xff enters as 255; a signed char would be
    // sign-extended and flip the upper bits of the hash too.
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        // The XOR comes before the multiplication, as FNV-1a requires; swapping them would give
        // digests that no longer fit the table. For a first byte of 0x61 the low byte goes from
        // 0x25 to 0x44, and the product then spreads that change upwards. Overflow wraps modulo
        // 2^64, which is well defined for unsigned integers and part of the algorithm.
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool KVFactoryVersions::hasVersionOfLength (const char* resourceName, int64_t length)
{
    // Name and length must agree in the same row: 7504 bytes fit "Default_griff" through its
    // second row, but 586 bytes fit only patterns 3 and 7, not the other patterns. The integer
    // comparison runs first, so strcmp is reached only for rows of that length. Names are compared
    // with case.
    for (size_t i = 0; i < numVersions; ++i)
        if (versions[i].length == length && std::strcmp (versions[i].resourceName, resourceName) == 0)
            return true;
    return false;
}

bool KVFactoryVersions::isFactoryVersion (const char* resourceName, const void* data, size_t size)
{
    // Spares hashing when no row could match. The cast gives the size the signed type the rows
    // use.
    if (! hasVersionOfLength (resourceName, (int64_t) size))
        return false;
    const uint64_t hash = digest (data, size);
    // All three fields are tested again because the check above only proved that some row has this
    // name and length. "Default_kgrtstate" has two rows of 524 bytes with different digests, so a
    // mismatch on the first must not end the search.
    for (size_t i = 0; i < numVersions; ++i)
        if (versions[i].length == (int64_t) size && versions[i].digest == hash
            && std::strcmp (versions[i].resourceName, resourceName) == 0)
            return true;
    return false;
}
