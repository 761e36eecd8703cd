/*
 * Writes effect and amp presets from a FakeParameters source and applies XML back into one,
 * checking both the text and the values. createEffectPreset and createAmpPreset turn parameter
 * values into an element. The apply functions read an element into a target, which records the
 * touched ids in applied and the block order in events. Golden files fix the written format, round
 * trips join the two halves, and hand-written snippets pin what the loader tolerates.
 */
#include "FakeParameters.h"
#include "PresetTestUtils.h"
#include "presets/KVFxPresetFile.h"

using namespace presettest;

TEST (FxPresetFile, WritesTheGoldenDocuments)
{
    FakeParameters p;
    p.values[61] = 5.0f;
    p.values[62] = 0.2f;
    p.values[63] = -18.0f;
    p.userIR = "/ir/room.wav";
    expectGolden (*KVFxPresetFile::createEffectPreset (compressorPreset, p, "Korvane", "Rock"), "golden.fxcompstate");
    expectGolden (*KVFxPresetFile::createEffectPreset (reverbPreset, p, "Korvane", "Rock"), "golden.fxreverbstate");
    p.values[206] = 3.0f;
    expectGolden (*KVFxPresetFile::createAmpPreset (p, "Korvane", "Metal"), "golden.gamp");
}

TEST (FxPresetFile, EffectValueTexts)
{
    FakeParameters p;
    // Whole numbers are written with one decimal, while 0.2f has no exact binary form and shows
    // the digits it has once widened to double: 0.2000000029802322.
    const struct { float value; const char* text; } cases[] = { { 5.0f, "5.0" }, { -18.0f, "-18.0" }, { 0.0f, "0.0" }, { 0.2f, "0.2000000029802322" }, { 1000.0f, "1000.0" } };
    for (const auto& c : cases)
    {
        p.values[61] = c.value;
        auto e = KVFxPresetFile::createEffectPreset (compressorPreset, p, "", "");
        EXPECT_EQ (e->getFirstChildElement()->getStringAttribute ("Value"), c.text);
    }
}

TEST (FxPresetFile, RoundTripOfEveryKind)
{
    for (auto kind : { compressorPreset, delayPreset, eqPreset, reverbPreset, fxRackPreset })
    {
        FakeParameters source;
        // Shifts the source away from a new FakeParameters, so a value that was never carried over
        // does not match by chance.
        for (auto& v : source.values)
            v = v * 1.37f + 0.1f;
        source.userIR = "/ir/a.wav";
        auto text = toText (*KVFxPresetFile::createEffectPreset (kind, source, "a", "Rock"));
        FakeParameters target;
        ASSERT_TRUE (KVFxPresetFile::applyEffectPreset (*parse (text), kind, target)) << kind;
        // A kind covers just its own block of ids, so the comparison is limited to those the
        // loader reported as applied.
        for (int id = 61; id <= 204; ++id)
            if (! target.applied.empty() && std::find (target.applied.begin(), target.applied.end(), id) != target.applied.end())
                EXPECT_EQ (target.values[(size_t) id], source.values[(size_t) id]) << id;
        if (kind == reverbPreset || kind == fxRackPreset)
            EXPECT_EQ (target.userIR, "/ir/a.wav");
    }

    FakeParameters source;
    source.values[206] = 4.0f;
    source.values[300] = 99.0f;
    auto text = toText (*KVFxPresetFile::createAmpPreset (source, "a", "Rock"));
    FakeParameters target;
    ASSERT_TRUE (KVFxPresetFile::applyAmpPreset (*parse (text), target));
    EXPECT_EQ (target.values[206], 4.0f);
    // Pins the number of ids a full amp document applies, 130 in total; adding or dropping a
    // written parameter changes it.
    EXPECT_EQ (target.applied.size(), (size_t) (93 + 37));
}

TEST (FxPresetFile, LoaderRules)
{
    FakeParameters p;
    // The lower-case root element is accepted, and the full parameter name leads to id 61 just as
    // "P61" would.
    EXPECT_TRUE (KVFxPresetFile::applyEffectPreset (*parse ("<compressor><Parameter Name=\"FX-Comp Thresh\" Value=\"3.0\"/></compressor>"), compressorPreset, p));
    EXPECT_EQ (p.values[61], 3.0f);
    EXPECT_EQ (p.applied, (std::vector<int> { 61 })) << "effect names match exactly";

    p.applied.clear();
    EXPECT_FALSE (KVFxPresetFile::applyEffectPreset (*parse ("<Delay><Parameter Name=\"FX-Comp Thresh\" Value=\"1\"/></Delay>"), compressorPreset, p));
    EXPECT_TRUE (p.applied.empty());

    // Text that is not a number still counts as a value and sets id 63 to 0. P131 is skipped
    // without failing the call.
    EXPECT_TRUE (KVFxPresetFile::applyEffectPreset (*parse ("<Compressor><Parameter Name=\"P63\" Value=\"letters\"/><Parameter Name=\"P131\" Value=\"1\"/></Compressor>"), compressorPreset, p));
    EXPECT_EQ (p.values[63], 0.0f);
    EXPECT_EQ (p.applied, (std::vector<int> { 63 })) << "ids outside the block are not touched";

    p.events.clear();
    EXPECT_TRUE (KVFxPresetFile::applyEffectPreset (*parse ("<FX><Reverb><third_IR path=\"\"/></Reverb><Unknown/><EQ><Parameter Name=\"P80\" Value=\"2\"/></EQ></FX>"), fxRackPreset, p));
    EXPECT_EQ (p.events.joinIntoString (","), "rev{,ir:,}rev,eq{,}eq") << "blocks apply in document order";
    EXPECT_EQ (p.values[80], 2.0f);

    p.events.clear();
    // An absent third_IR element leaves the user IR alone, unlike the empty path above, which is
    // passed on as an empty IR.
    p.userIR = "/kept.wav";
    EXPECT_TRUE (KVFxPresetFile::applyEffectPreset (*parse ("<Reverb/>"), reverbPreset, p));
    EXPECT_EQ (p.userIR, "/kept.wav");

    p.applied.clear();
    // The capitalised tag is accepted and the choice text "Lead 800" becomes index 3 on id 206,
    // while "sound mode" applies no id.
    EXPECT_TRUE (KVFxPresetFile::applyAmpPreset (*parse ("<amp><Parameter Name=\"sound mode\" Value=\"1\"/><PARAMETER Name=\"amp-type-index\" Value=\"Lead 800\"/></amp>"), p));
    EXPECT_EQ (p.applied, (std::vector<int> { 206 }));
    EXPECT_EQ (p.values[206], 3.0f);
}

TEST (FxPresetFile, MissingOrBrokenFilesApplyNothing)
{
    const auto folder = freshFolder ("fx");
    folder.getChildFile ("bad.fxcompstate").replaceWithText ("<Compressor><Param");
    FakeParameters p;
    EXPECT_FALSE (KVFxPresetFile::loadFile (folder.getChildFile ("bad.fxcompstate"), compressorPreset, p));
    EXPECT_FALSE (KVFxPresetFile::loadFile (folder.getChildFile ("none.gamp"), ampPreset, p));
    EXPECT_TRUE (p.applied.empty());
}
