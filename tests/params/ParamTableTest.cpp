// The declaration table against the product's published figures.

#include "params/KVParamTable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace
{
using Kind = KVParamKind;

// Turns runs of ids into a set. Both ends are included, so a single id is written as a run onto
// itself, such as { 7, 7 }.
std::set<int> expand (std::initializer_list<std::pair<int, int>> runs)
{
    std::set<int> ids;
    for (auto [first, last] : runs)
        for (int id = first; id <= last; ++id)
            ids.insert (id);
    return ids;
}

/** Ids 0..325 minus the ones the host never sees. */
std::set<int> expectedHostIds()
{
    const auto hidden = expand ({ { 7, 7 }, { 13, 14 }, { 38, 38 }, { 40, 40 }, { 42, 46 }, { 52, 52 }, { 64, 64 },
                                  { 67, 69 }, { 71, 72 }, { 75, 82 }, { 107, 130 }, { 132, 132 }, { 135, 152 },
                                  { 171, 204 }, { 206, 206 }, { 281, 283 }, { 298, 298 }, { 320, 320 } });
    // Checks the list itself first: 326 ids less 108 hidden ones leave the 218 the host sees, so a
    // mistyped run shows up here before it confuses a comparison with the table.
    EXPECT_EQ (hidden.size(), 108u);
    std::set<int> ids;
    for (int id = 0; id <= 325; ++id)
        if (hidden.count (id) == 0)
            ids.insert (id);
    return ids;
}

// Uses the id directly as the array index, without a bounds check. That gives the right row only
// while every row stands at its own id, which the next test verifies.
const KVParamSpec& row (int id) { return KVParamSpec::table[(size_t) id]; }
} // namespace

TEST (ParamTable, HoldsEveryIdOnceInOrderWithTheKindCensus)
{
    // The four counts add up to 178 + 178 + 104 + 8 = 468. Changing the kind of one row therefore
    // upsets two of them.
    std::map<Kind, int> census;
    for (int id = 0; id < KVParamSpec::numParams; ++id)
    {
        EXPECT_EQ (row (id).id, id);
        ++census[row (id).kind];
    }
    EXPECT_EQ (census[Kind::Float], 178);
    EXPECT_EQ (census[Kind::Int], 178);
    EXPECT_EQ (census[Kind::Bool], 104);
    EXPECT_EQ (census[Kind::FloatLog], 8);

    // Comparing the two conditions for equality fails both ways: for a log row outside 83..90 and
    // for a row inside that run of another kind.
    for (int id = 0; id < KVParamSpec::numParams; ++id)
        EXPECT_EQ (row (id).kind == Kind::FloatLog, id >= 83 && id <= 90) << id;
}

TEST (ParamTable, HostFlagsAreExactlyTheTwoHundredEighteenHostIds)
{
    const auto expected = expectedHostIds();
    EXPECT_EQ (expected.size(), 218u);

    // The ids are collected and compared as a whole set, so a missing flag and a surplus one both
    // fail, even when the count would still be 218.
    std::set<int> flagged;
    for (const auto& spec : KVParamSpec::table)
        if (spec.hostVisible)
            flagged.insert (spec.id);
    EXPECT_EQ (flagged, expected);
}

TEST (ParamTable, ShortNamesStayDistinctWhenLowerCased)
{
    // Two names that differ only in case become one entry once lower-cased, and the set then ends
    // up smaller than 468.
    std::set<juce::String> names;
    for (const auto& spec : KVParamSpec::table)
        names.insert (juce::String (spec.shortName).toLowerCase());
    EXPECT_EQ (names.size(), 468u);
}

TEST (ParamTable, CtrlClickOffOnlyForTheSelectionAndTransportIds)
{
    // Id 411 lies between the listed ids but is not one of them, so it must still reset. Rows
    // outside the list fail if their reset is switched off.
    const std::set<int> noReset { 404, 405, 406, 407, 408, 409, 410, 412 };
    for (const auto& spec : KVParamSpec::table)
        EXPECT_EQ (spec.ctrlClickResets, noReset.count (spec.id) == 0) << spec.id;
}

TEST (ParamTable, OffBoolsReadMinusOneExactlyWhereListed)
{
    // Ids whose row says that off reads as -1. The list is checked against each row's flag, and
    // then a rule derived from the ranges is checked too, so changing a switch's range or flag
    // usually means changing this list as well.
    const auto minusOne = expand ({ { 60, 61 }, { 73, 73 }, { 115, 131 }, { 135, 146 }, { 171, 182 }, { 195, 197 },
                                    { 205, 205 }, { 215, 215 }, { 219, 220 }, { 236, 236 }, { 294, 297 },
                                    { 426, 435 }, { 441, 441 }, { 443, 443 } });
    // These six have the range -1..1 and would match the rule, yet their off state reads 0. Id 64
    // is one of them, while id 60 with the same range follows the rule.
    const std::set<int> switchesReadingZero { 64, 67, 68, 69, 210, 438 };

    for (const auto& spec : KVParamSpec::table)
    {
        EXPECT_EQ (spec.offReadsMinusOne, minusOne.count (spec.id) == 1) << spec.id;
        if (spec.kind == Kind::Bool)
        {
            // The rule behind the list: the -1..1 switches, but six of them.
            const bool widerRange = spec.minValue == -1.0f && spec.maxValue == 1.0f;
            // A -1..-1 switch such as id 9 never qualifies, because its maximum is not 1.
            EXPECT_EQ (spec.offReadsMinusOne, widerRange && switchesReadingZero.count (spec.id) == 0) << spec.id;
        }
        else
        {
            EXPECT_FALSE (spec.offReadsMinusOne) << spec.id;
        }
    }
}

TEST (ParamTable, RangesHoldTheirDefaults)
{
    for (const auto& spec : KVParamSpec::table)
    {
        if (spec.kind == Kind::Bool)
        {
            // Switches come in two declared ranges only. They skip the default check below,
            // because a -1..-1 switch defaults to 0 or 1, both outside its range: id 9 has 0 and
            // id 418 has 1.
            const bool declaredRange = (spec.minValue == -1.0f && spec.maxValue == -1.0f)
                                       || (spec.minValue == -1.0f && spec.maxValue == 1.0f);
            EXPECT_TRUE (declaredRange) << spec.id;
            continue;
        }
        EXPECT_LE (spec.minValue, spec.defaultValue) << spec.id;
        EXPECT_LE (spec.defaultValue, spec.maxValue) << spec.id;
        if (spec.kind == Kind::FloatLog)
        {
            // These are the same limits that KVParamFloatLog forces when it is declared, so the
            // table and the object agree.
            EXPECT_EQ (spec.minValue, 20.0f);
            EXPECT_EQ (spec.maxValue, 20000.0f);
        }
    }
}

TEST (ParamTable, SpotRows)
{
    // One expected row: id, short name, kind, range, default and host flag. Several rows are the
    // first or last of a numbered run, such as 327 and 350, so a shifted run shows up.
    struct Case { int id; const char* name; Kind kind; float min, max, def; bool host; };
    const Case cases[] = {
        { 0, "M-Mic 1 Vol", Kind::Float, 0, 2, 0.6f, true },
        { 2, "M-Master Vol", Kind::Float, 0, 2, 0.9f, true },
        { 9, "M-Doubling Tog", Kind::Bool, -1, -1, 0, true },
        { 20, "S-Strum Time", Kind::Int, 1, 1000, 29, true },
        { 23, "S-Mute Depth", Kind::Float, 60, 1000, 500, true },
        { 33, "S-SEQ Time Sig", Kind::Int, 0, 5, 2, true },
        { 44, "R-Theme", Kind::Int, 0, 1, 1, false },
        { 46, "R-Metronome Snd", Kind::Int, 0, 0, 0, false },
        { 60, "FX-Bypassed", Kind::Bool, -1, 1, 1, true },
        { 64, "FX-Comp-SoftKnee", Kind::Bool, -1, 1, -1, false },
        { 65, "FX-Comp-Thres", Kind::Float, -59.9f, 0, -18, true },
        { 83, "FX-EQ-Freq1", Kind::FloatLog, 20, 20000, 1000, true },
        { 84, "FX-EQ-Freq2", Kind::FloatLog, 20, 20000, 20, true },
        { 115, "FX-EQ-Activated1", Kind::Bool, -1, 1, 1, false },
        { 116, "FX-EQ-Activated2", Kind::Bool, -1, 1, 0, false },
        { 135, "FX-Delay-Activated1", Kind::Bool, -1, 1, 1, false },
        { 137, "FX-Delay-Activated3", Kind::Bool, -1, 1, -1, false },
        { 159, "FX-Delay-Pan1", Kind::Float, -100, 100, -20, true },
        { 160, "FX-Delay-Pan2", Kind::Float, -100, 100, 20, true },
        { 171, "FX-Delay-Highcut-Enabled1", Kind::Bool, -1, 1, 1, false },
        { 173, "FX-Delay-HighcutEnabled3", Kind::Bool, -1, 1, -1, false },
        { 184, "FX-Delay-Highcut-Freq2", Kind::Float, 1200, 20000, 9000, false },
        { 189, "FX-Delay-Lowcut-Freq1", Kind::Float, 20, 800, 100, false },
        { 191, "FX-Delay-LowcutFreq3", Kind::Float, 20, 800, 150, false },
        { 206, "AMP-Type-Index", Kind::Int, 0, 5, 0, false },
        { 299, "Sound Mode", Kind::Int, 0, 1, 1, true },
        { 300, "Str 6 Tuner", Kind::Int, -2, 0, 0, true },
        { 305, "Str 1 Tuner", Kind::Int, -2, 0, 0, true },
        { 307, "Hold Pedal Tog", Kind::Bool, -1, -1, 0, true },
        { 325, "M-Release Time", Kind::Int, 50, 9000, 50, true },
        { 326, "Num Host Params", Kind::Int, -1, -1, -1, false },
        { 327, "S-Chord Root 1", Kind::Int, 0, 11, 0, false },
        { 350, "S-Chord Root 24", Kind::Int, 0, 11, 0, false },
        { 400, "S-Chord Pos 24", Kind::Int, 0, 2, 0, false },
        { 413, "Master Tune", Kind::Int, 430, 450, 440, false },
        { 414, "Max Voices", Kind::Int, 32, 128, 128, false },
        { 415, "Vel Sensitivity", Kind::Float, 25, 100, 100, false },
        { 418, "Open String 6", Kind::Bool, -1, -1, 1, false },
        { 423, "Open String 1", Kind::Bool, -1, -1, 1, false },
    };
    for (const auto& c : cases)
    {
        const auto& spec = row (c.id);
        // Compares the characters, not the pointers. Uneven spellings are pinned as they stand,
        // such as "FX-Delay-Highcut-Enabled1" beside "FX-Delay-HighcutEnabled3".
        EXPECT_STREQ (spec.shortName, c.name) << c.id;
        EXPECT_EQ (spec.kind, c.kind) << c.id;
        EXPECT_FLOAT_EQ (spec.minValue, c.min) << c.id;
        EXPECT_FLOAT_EQ (spec.maxValue, c.max) << c.id;
        EXPECT_FLOAT_EQ (spec.defaultValue, c.def) << c.id;
        EXPECT_EQ (spec.hostVisible, c.host) << c.id;
    }
}

TEST (ParamTable, LongNamesKeepTheirSpecialForms)
{
    const juce::String chordMode (row (28).longName);
    EXPECT_TRUE (chordMode.startsWith ("Switch Chord Mode between Select Mode and Detect Mode("));
    // Four tokens mean three line breaks in the text.
    EXPECT_EQ (juce::StringArray::fromTokens (chordMode, "\n", "").size(), 4);
    EXPECT_TRUE (chordMode.endsWith ("\n*Chord switch with high velocity will mute the ringing of previous chord."));

    // The leading space is part of the expected text, so trimming it fails here.
    EXPECT_EQ (juce::String (row (40).longName), " Riff Note Duration Proportion");
    EXPECT_EQ (juce::String (row (4).longName),
               "Accentuate Mode Switch\n*When articulation is Sustain and mode is AH, notes of velocity 127 will be "
               "Artificial Harmonic. When mode is POP, notes of velocity 127 will be Pop.");
    // The spelling "Strumm" is pinned too.
    EXPECT_TRUE (juce::String (row (58).longName).contains ("Fixed by Strumm, Controls"));
    EXPECT_EQ (juce::String (row (300).longName), "String 6 Tuner");
    EXPECT_EQ (juce::String (row (318).longName),
               "Cycle Plus Toggle\nWhen toggled on, more cycles will be available for each note.");
    EXPECT_TRUE (juce::String (row (321).longName).endsWith (
        "\n*Set Start Time to 50ms and Track Delay of DAWs to 0ms for real-time playing."
        "\n*Set Start Time to 0ms and Track Delay of DAWs to -50ms for playback or export."));
    // These four texts end in a line break, after either "Time" or "DB". The id is printed because
    // the loop would not otherwise show which row failed.
    for (int id = 322; id <= 325; ++id)
        EXPECT_TRUE (juce::String (row (id).longName).endsWith ("Time\n") || juce::String (row (id).longName).endsWith ("DB\n")) << id;
    // An empty long name is a valid entry, so code that reads one must cope with having no text.
    EXPECT_EQ (juce::String (row (326).longName), "");
    EXPECT_EQ (juce::String (row (206).longName), "");
    EXPECT_EQ (juce::String (row (418).longName),
               "Open String First - String 6\n*Determines if the string will be examined when Open String First is toggled on.");
}
