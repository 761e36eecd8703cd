/*
 * Builds small sets of pivot points, turns them into paths of straight lines and knees, and checks
 * the evenly spaced lookup tables sampled from those paths. Points go in before knees or tables
 * are read, and the list family also needs updatePivotPoints after its last point. Two table forms
 * are covered: genLKTableV1 holds the output level itself, genLKTable the linear gain. The
 * expected numbers follow from the x range, the knee factor and the table step.
 */
#include "amp/graph/AmpUtilitiesPivotPointCollection.h"
#include "amp/graph/PathGenerator.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<AmpUtilities::PivotPointCollection> limiterCurve (float threshold, float kneeFactor)
    {
        auto c = std::make_unique<AmpUtilities::PivotPointCollection> (-60.0f, 0.0f, -60.0f, 0.0f, kneeFactor, 0.02f);
        c->addPoint ({ -60.0f, -60.0f });
        c->addPoint ({ threshold, threshold });
        c->addPoint ({ 0.0f, threshold });
        return c;
    }

    // Rounds to the nearest entry, because the step is a float and truncating could land one entry
    // low. For x = -12 in a table from -60 with step 0.02 the index is 48 x 50 = 2400. x must lie
    // inside the table, since the index is not checked.
    double at (const LKTable& t, double x) { return t.values[(size_t) std::lround ((x - t.start) * t.invStep)]; }
}

TEST (PivotCurves, SoftKneeLimiterGainTable)
{
    auto curve = limiterCurve (-6.0f, 1.0f);
    // The half width is the knee factor times half the x range: 1.0 x 60 / 2 = 30, laid on both
    // sides of the pivot at -6.
    const auto& knee = curve->getGenerator().getKnees().at (0);
    EXPECT_EQ (knee.x0, -36.0f);
    EXPECT_EQ (knee.y0, -36.0f);
    EXPECT_EQ (knee.x1, 0.0f);     // clipped from 24
    EXPECT_EQ (knee.y1, -6.0f);

    const auto table = curve->genLKTable();
    ASSERT_EQ (table->values.size(), 3001u);
    EXPECT_DOUBLE_EQ (table->start, -60.0);
    EXPECT_NEAR (table->step, 0.02, 1e-9);

    struct Probe { double inputDb, gain, tolerance; };
    // Gain is 10^((out - in) / 20), so input 0 with output -6 gives 0.501187. Inside the knee the
    // values fit a cubic Bezier with both inner control points on the pivot: input -6 falls at t =
    // 0.631, about 1.51 dB below the straight line.
    const Probe probes[] = {
        { -60, 1.0, 1e-6 }, { -48, 1.0, 1e-6 }, { -36, 1.0, 1e-6 }, { -12, 0.955881, 1e-5 },
        { -6, 0.840680, 1e-5 }, { 0, 0.501187, 1e-5 },
    };
    for (const auto& p : probes)
        EXPECT_NEAR (at (*table, p.inputDb), p.gain, p.tolerance) << p.inputDb;
}

TEST (PivotCurves, KneeWidthRules)
{
    // Factor 0: straight lines only, no knee element.
    auto hard = limiterCurve (-6.0f, 0.0f);
    for (const auto& e : hard->getGenerator().copyPath())
        EXPECT_NE (e.kind, 2);
    const auto table = hard->genLKTable();
    EXPECT_NEAR (at (*table, -12), 1.0, 1e-9);
    // The output is held at -6 here, so the gain is -6 - (-3) = -3 dB.
    EXPECT_NEAR (at (*table, -3), std::pow (10.0, -3.0 / 20), 1e-6);

    // A half width of 37.5 is used as 37.
    AmpUtilities::PivotPointCollection wide (0.0f, 150.0f, 0.0f, 150.0f, 0.5f, 0.5f);
    wide.addPoint ({ 0.0f, 0.0f });
    wide.addPoint ({ 100.0f, 100.0f });
    wide.addPoint ({ 150.0f, 110.0f });
    // 0.5 x 150 / 2 = 37.5 loses its fraction, hence 100 - 37 = 63 and 100 + 37 = 137.
    EXPECT_EQ (wide.getGenerator().getKnees().at (0).x0, 63.0f);
    EXPECT_EQ (wide.getGenerator().getKnees().at (0).x1, 137.0f);
}

TEST (PivotCurves, OverlappingKneesMeetAtTheMidpoint)
{
    AmpUtilities::PivotPointCollection c (0.0f, 100.0f, 0.0f, 100.0f, 0.2f, 0.5f);   // h = 10
    c.addPoint ({ 0.0f, 0.0f });
    c.addPoint ({ 40.0f, 40.0f });
    c.addPoint ({ 50.0f, 45.0f });
    c.addPoint ({ 100.0f, 50.0f });
    const auto& knees = c.getGenerator().getKnees();
    // Left alone, the knees would span 30 to 50 and 40 to 60.
    ASSERT_EQ (knees.size(), 2u);
    EXPECT_EQ (knees[0].x1, knees[1].x0);
    EXPECT_EQ (knees[0].y1, knees[1].y0);
    EXPECT_FLOAT_EQ (knees[0].x1, 45.0f);   // (50 + 40) / 2
    // Only the first knee's line runs in; the second knee follows the first at once.
    int lines = 0;
    for (const auto& e : c.getGenerator().copyPath())
        lines += e.kind == 1 ? 1 : 0;
    EXPECT_EQ (lines, 2);
}

TEST (PivotCurves, RawTableTailRepeatsGainTableTailIsZero)
{
    // The last point ends before maxX: the path stops at 20 of 30.
    AmpUtilities::PivotPointCollection c (0.0f, 30.0f, 0.0f, 30.0f, 0.0f, 0.05f);
    c.addPoint ({ 0.0f, 0.0f });
    c.addPoint ({ 10.0f, 5.0f });
    c.addPoint ({ 20.0f, 6.0f });
    const auto raw = c.genLKTableV1();
    const auto gain = c.genLKTable();
    ASSERT_EQ (raw->values.size(), 601u);
    EXPECT_EQ (raw->values[0], 0.0);
    EXPECT_NEAR (at (*raw, 10.0), 5.0, 1e-5);
    EXPECT_NEAR (at (*raw, 20.0), 6.0, 1e-5);
    // Index 400 is x = 20, where the path ends, and index 600 is x = 30.
    EXPECT_EQ (raw->values[600], raw->values[400]);
    EXPECT_EQ (gain->values[600], 0.0);
}

TEST (PivotCurves, ListFamilyMatchesVectorFamilyAndShiftsAClippedKnee)
{
    // Three points with the knee inside the range: both families agree.
    PivotPointCollection list (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 0.5f);
    list.addPoint (-60.0f, -60.0f);
    list.addPoint (-20.0f, -20.0f);
    list.addPoint (0.0f, -20.0f + 20.0f / 4);
    list.updatePivotPoints();
    AmpUtilities::PivotPointCollection vec (-60.0f, 0.0f, -60.0f, 0.0f, 0.5f, 0.05f);
    vec.addPoint ({ -60.0f, -60.0f });
    vec.addPoint ({ -20.0f, -20.0f });
    vec.addPoint ({ 0.0f, -15.0f });
    const auto a = list.genLKTable();
    const auto b = vec.genLKTable();
    ASSERT_EQ (a->values.size(), 1201u);
    ASSERT_EQ (a->values.size(), b->values.size());
    for (size_t i = 0; i < a->values.size(); ++i)
        ASSERT_NEAR (a->values[i], b->values[i], 2e-3) << i;

    // A first knee starting before minX keeps its width and moves right.
    PivotPointCollection early (-60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 1.0f);
    early.addPoint (-60.0f, -60.0f);
    early.addPoint (-40.0f, -40.0f);
    early.addPoint (0.0f, -30.0f);
    early.updatePivotPoints();
    const auto& knee = early.getGenerator().getKnees().at (0);
    // Half width 30 around -40 gives -70 to -10; moving it right by 10 gives -60 to 0.
    EXPECT_EQ (knee.x0, -60.0f);
    EXPECT_EQ (knee.x1, 0.0f);

    // setKneeFactor 0 leaves straight lines.
    list.getGenerator().setKneeFactor (0.0f);
    for (const auto& e : list.getGenerator().copyPath())
        EXPECT_NE (e.kind, 2);
}

TEST (PivotCurves, KneeSolverEdgeCases)
{
    // Control point on the straight line: the curve is that line.
    const CurvePath straight { 2, 5.0f, 5.0f, 10.0f, 10.0f };
    EXPECT_NEAR (AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (straight, { 0.0f, 0.0f }, 2.5), 2.5, 1e-9);
    // An x outside the curve has no root in [0, 1]: 1.0.
    EXPECT_EQ (AmpUtilities::PivotPointCollection::solveYFromXOnCubicCurve (straight, { 0.0f, 0.0f }, 50.0), 1.0);
}
