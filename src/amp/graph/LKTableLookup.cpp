#include "amp/graph/LKTableLookup.h"

#include "amp/graph/AmpUtilitiesPivotPointCollection.h"

std::unique_ptr<LKTable> makeKneeTable (float xmax, float halfWidth, std::pair<float, float> knee,
                                        std::pair<float, float> end)
{
    // The collection's knee factor is the half-width over half the x range.
    AmpUtilities::PivotPointCollection curve (0.0f, xmax, 0.0f, xmax, 2.0f * halfWidth / xmax, 0.05f);
    curve.addPoint ({ 0.0f, 0.0f });
    curve.addPoint (knee);
    curve.addPoint (end);
    return curve.genLKTableV1();
}
