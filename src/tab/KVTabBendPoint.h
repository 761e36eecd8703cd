#pragma once

#include <cstdint>

/** One point of a bend or tremolo-bar curve. */
struct KVTabBendPoint
{
    int32_t position = 0;   // 0 at the note's start to 1200 at its end
    int32_t value = 0;      // quarter tones
    bool vibrato = false;
};
