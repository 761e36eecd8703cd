// The parameter kinds on their own: conversions, storing, the smoother and the
// host adaptors' ranges and texts.

#include "params/KVParamBool.h"
#include "params/KVParamFloat.h"
#include "params/KVParamFloatLog.h"
#include "params/KVParamInt.h"
#include "params/ParamControls.h"
#include "params/juceParameterFloatLog.h"
#include "ParamTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
// assignParam enters each declared object here under its id, which the check on table[90] relies
// on. The objects are locals of the tests, so an entry is only meaningful inside the test that
// declared it.
std::array<KVParam*, 468> table {};

// Declares a parameter with no long name and the last flag set. The log parameters call
// assignParam themselves, because theirs takes a different argument list.
template <typename P>
void declare (P& p, int id, float min, float max, float def)
{
    p.assignParam ("P" + juce::String (id), id, min, max, def, {}, table.data(), true);
}
} // namespace

// Before assignParam there is no observer list and no callback. Only the log kind starts at 1
// instead of 0.
TEST (ParamKinds, FreshObjectsHoldTheirConstructionValues)
{
    KVParamFloat f;
    KVParamFloatLog log;
    KVParamInt i;
    KVParamBool b;
    EXPECT_EQ (f.getValue(), 0.0f);
    EXPECT_EQ (log.getValue(), 1.0f);
    EXPECT_EQ (i.getValue(), 0.0f);
    EXPECT_EQ (b.getValue(), 0.0f);
    EXPECT_EQ (f.kind, KVParamKind::Float);
    EXPECT_EQ (log.kind, KVParamKind::FloatLog);
    EXPECT_EQ (i.kind, KVParamKind::Int);
    EXPECT_EQ (b.kind, KVParamKind::Bool);
    EXPECT_EQ (f.paramControls, nullptr);
    EXPECT_FALSE (f.automatable);
    EXPECT_FALSE (static_cast<bool> (f.setCallback));
}

TEST (ParamKinds, NormalisedValuesWithoutHostAdaptor)
{
    // With both ends at -1 a linear mapping could only give -1. The expected 0 and 1 come from a
    // threshold instead: 64/127 is about 0.504 and switches on, 63/127 is about 0.496 and stays
    // off.
    KVParamBool degenerate, wide;
    declare (degenerate, 1, -1.0f, -1.0f, 0.0f);
    declare (wide, 2, -1.0f, 1.0f, 0.0f);
    KVParamInt semis;
    declare (semis, 3, 0.0f, 11.0f, 0.0f);
    KVParamFloat pan;
    declare (pan, 4, -100.0f, 100.0f, 0.0f);
    KVParamFloatLog freq;
    freq.assignParam ("F", 5, 1000.0f, 0.0f, 1.0f, {}, table.data());

    struct Case { KVParam* param; float normalised; float expected; };
    // Worked values: 0.5 of 0..11 is 5.5 and becomes 6, 0.04 gives 0.44 and becomes 0, 0.25 of
    // -100..100 is -100 + 50, and 0.5 of 20..20000 is 20 + 9990.
    const Case cases[] = {
        { &degenerate, 0.5f, 0.0f },
        { &degenerate, 0.5000001f, 1.0f },
        { &degenerate, 1.0f, 1.0f },              // controller at 127 on a -1..-1 switch
        { &degenerate, 64.0f / 127.0f, 1.0f },    // a hold pedal engages from 64
        { &degenerate, 63.0f / 127.0f, 0.0f },
        { &wide, 1.0f, 1.0f },
        { &wide, 0.0f, 0.0f },
        { &semis, 0.5f, 6.0f },                   // 5.5 rounds away from zero
        { &semis, 0.04f, 0.0f },
        { &semis, 2.0f, 11.0f },                  // outside 0..1 is held at the ends
        { &pan, 0.25f, -50.0f },
        { &freq, 0.5f, 10010.0f },                // linear without its host adaptor
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.param->convertFromNormValue (c.normalised), c.expected)
            << c.param->shortName << " at " << c.normalised;
}

TEST (ParamKinds, NormalisedValuesThroughTheHostAdaptors)
{
    KVParamFloatLog freq;
    freq.assignParam ("FX-EQ-Freq1", 83, 1000.0f, 0.0f, 0.0f, {}, table.data());
    // Creating the adaptor changes how the parameter itself converts. The middle is now 20 *
    // sqrt(1000), about 632.46, instead of 10010, and 1000 sits at ln(50) / ln(1000), about
    // 0.5663.
    auto logAdaptor = freq.createHostAdaptor();
    EXPECT_NEAR (freq.convertFromNormValue (0.5f), 632.46f, 0.01f);
    EXPECT_NEAR (logAdaptor->convertTo0to1 (1000.0f), 0.5663f, 0.0001f);
    EXPECT_NEAR (logAdaptor->getDefaultValue(), 0.5663f, 0.0001f);
    EXPECT_NEAR (logAdaptor->convertFrom0to1 (0.0f), 20.0f, 0.001f);
    EXPECT_NEAR (logAdaptor->convertFrom0to1 (1.0f), 20000.0f, 0.5f);

    KVParamFloat gain;
    // 0.3333 of 0..2 is 0.6666, which snaps to 0.67. The adaptor reports its default normalised,
    // so 0.6 reads as 0.3.
    declare (gain, 0, 0.0f, 2.0f, 0.6f);
    auto floatAdaptor = gain.createHostAdaptor();
    EXPECT_FLOAT_EQ (gain.convertFromNormValue (0.3333f), 0.67f);   // steps of 0.01
    EXPECT_FLOAT_EQ (floatAdaptor->getDefaultValue(), 0.3f);

    KVParamBool pedal;
    declare (pedal, 307, -1.0f, -1.0f, 0.0f);
    auto boolAdaptor = pedal.createHostAdaptor();
    EXPECT_EQ (pedal.convertFromNormValue (1.0f), 1.0f);
    EXPECT_EQ (pedal.convertFromNormValue (0.2f), 0.0f);
    EXPECT_EQ (boolAdaptor->getDefaultValue(), 0.0f);

    // Cuts the links while every adaptor and its parameter still exist, before the locals go out
    // of scope.
    for (KVParam* p : std::initializer_list<KVParam*> { &freq, &gain, &pedal })
        p->detachHostAdaptor();
}

TEST (ParamKinds, FloatLogTextHasTwoDecimalsAndHonoursTheLength)
{
    // The second argument is the longest text allowed, and 0 means no limit. The cut is made on
    // the finished text, so 20000.00 held to two characters reads "20".
    EXPECT_EQ (juceParameterFloatLog::valueToText (1000.0f, 0), "1000.00");
    EXPECT_EQ (juceParameterFloatLog::valueToText (1000.0f, 4), "1000");
    EXPECT_EQ (juceParameterFloatLog::valueToText (20000.0f, 2), "20");
    EXPECT_EQ (juceParameterFloatLog::valueToText (632.456f, 100), "632.46");
}

TEST (ParamKinds, FloatLogDeclarationForcesItsRangeAndReset)
{
    KVParamFloatLog freq;
    // The call passes no 20000, so the maximum has to come from the kind itself. The first number,
    // 20, becomes the default.
    freq.assignParam ("F", 90, 20.0f, 0.0f, 1.0f, "Cutoff Frequency", table.data());
    EXPECT_EQ (freq.minValue, 20.0f);
    EXPECT_EQ (freq.maxValue, 20000.0f);
    EXPECT_EQ (freq.defaultValue, 20.0f);
    EXPECT_TRUE (freq.ctrlClickResets);
    EXPECT_EQ (table[90], &freq);
}

TEST (ParamKinds, StoringTruncatesIntsAndThresholdsBools)
{
    KVParamInt i;
    declare (i, 10, -5.0f, 5.0f, 0.0f);
    KVParamBool b;
    declare (b, 11, -1.0f, 1.0f, 0.0f);

    // Storing cuts towards zero, unlike convertFromNormValue, which rounds 5.5 up to 6.
    const std::pair<float, float> ints[] = { { 2.7f, 2.0f }, { -0.5f, 0.0f }, { -2.7f, -2.0f } };
    for (auto [in, out] : ints)
    {
        i.store (in);
        EXPECT_EQ (i.getValue(), out) << in;
    }
    // On means strictly above 0.5, and off is stored as 0 even though this range starts at -1.
    const std::pair<float, float> bools[] = { { 0.5f, 0.0f }, { 0.51f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    for (auto [in, out] : bools)
    {
        b.store (in);
        EXPECT_EQ (b.getValue(), out) << in;
    }
}

TEST (ParamKinds, SanitiseRefusesNonFiniteAndClampsNumbers)
{
    KVParamFloat f;
    declare (f, 12, 10.0f, 50.0f, 15.0f);
    KVParamBool degenerate;
    declare (degenerate, 13, -1.0f, -1.0f, 0.0f);

    for (float bad : { std::nanf (""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        // sanitise writes its result back through the argument, so each call works on a copy.
        float v = bad;
        EXPECT_FALSE (f.sanitise (v));
        EXPECT_FALSE (degenerate.sanitise (v));
    }
    const std::pair<float, float> clamps[] = { { 5.0f, 10.0f }, { 70.0f, 50.0f }, { 20.0f, 20.0f }, { -1e30f, 10.0f } };
    for (auto [in, out] : clamps)
    {
        float v = in;
        ASSERT_TRUE (f.sanitise (v));
        EXPECT_EQ (v, out) << in;
    }
    // A switch declared -1..-1 must still be able to switch on.
    float on = 1.0f;
    ASSERT_TRUE (degenerate.sanitise (on));
    EXPECT_EQ (on, 1.0f);
}

TEST (ParamKinds, SmootherRisesFromSilence)
{
    KVParamFloat gain;
    gain.store (1.0f);
    // Each call covers about 0.5% of the remaining distance to the stored value. With this first
    // call the loop makes 200, and 1 - 0.995^200 is about 0.633.
    EXPECT_FLOAT_EQ (gain.advanceSmoother(), 0.004999995f);
    for (int frame = 1; frame < 200; ++frame)
        gain.advanceSmoother();
    EXPECT_NEAR (gain.smoothedValue, 0.633f, 0.001f);
}

TEST (ParamKinds, RedeclaringGivesAFreshEmptyObserverList)
{
    KVParamFloat f;
    declare (f, 14, 0.0f, 1.0f, 0.0f);
    CountingWidget widget (nullptr, -1);
    f.paramControls->addControl (&widget);
    // The raw pointer is read only before the second declaration, which replaces the list it
    // points to.
    auto* first = f.paramControls.get();
    EXPECT_EQ (first->size(), 1);

    declare (f, 14, 0.0f, 1.0f, 0.0f);
    ASSERT_NE (f.paramControls, nullptr);
    EXPECT_EQ (f.paramControls->size(), 0);
    // The widget was added to the replaced list, so a trigger on the new one must not flag it.
    f.paramControls->triggerUpdate (nullptr, -1);
    EXPECT_FALSE (widget.updateNeeded);
}
