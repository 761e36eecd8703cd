#pragma once

#include <cstdint>

/** One MIDI message for the engine. Copied by value. */
struct KVMidiEvent
{
    int32_t numBytes = 3;         // 2 or 3
    uint8_t status = 0;           // status byte with the channel bits cleared
    uint8_t channel = 0;          // 0..15
    uint8_t data1 = 0;
    uint8_t data2 = 0;            // never read for two-byte messages
    int32_t samplePosition = -1;  // frame in the current block; -1 for editor events
    uint8_t fromHost = 0;         // 1 for events converted from the host's buffer
    uint8_t reserved = 0;
    int32_t tag = -1;
};
