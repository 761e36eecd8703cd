#pragma once

#include <array>

/** The four kinds of parameter; the numbers are stored in each parameter. */
enum class KVParamKind : int
{
    Float = 0,
    FloatLog = 1,
    Int = 2,
    Bool = 3
};

/** One row of the declaration table: everything the list needs to declare a
    parameter. The table holds one row per id, in id order. */
struct KVParamSpec
{
    static constexpr int numParams = 468;
    /** Ids below this one may become host parameters; the id itself is the
        "Num Host Params" marker. */
    static constexpr int numHostCandidates = 326;

    int id;
    const char* shortName;     // key in the state and preset files, the host's name
    KVParamKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    bool hostVisible;          // the host automates it
    bool ctrlClickResets;      // a Ctrl-click on a bound widget restores the default
    bool offReadsMinusOne;     // a Bool that is off reads -1 instead of 0
    const char* longName;      // tooltip: title, optionally "\n*" and a help text

    static const std::array<KVParamSpec, numParams> table;
};
