// The quality mark from the engine's figures.
#include "call_quality.h"

#include <gtest/gtest.h>

// Each row must give exactly its bar count. A case that moves to a neighbouring count shows which
// figures sit at a boundary between bars.
TEST(CallQualityTest, BarsFallWithLossDelayAndJitter)
{
    // The row's line names the case in failure output. quality holds the engine's figures in
    // CallQuality's own field order. bars runs from 5 for a clean loopback down to 1 when
    // everything is lost.
    const struct
    {
        const char* line;
        CallQuality quality;
        int bars;
    } cases[] = {
        {"clean loopback", {0, 0, 0}, 5},      {"good broadband", {0.5f, 5, 60}, 5},
        {"five percent loss", {5, 2, 20}, 4},  {"slow but clean", {0, 10, 500}, 4},
        {"jittery", {3, 100, 150}, 3},         {"satellite delay", {0, 5, 900}, 2},
        {"poor mobile line", {10, 5, 400}, 2}, {"a fifth lost", {20, 10, 200}, 1},
        {"everything lost", {100, 0, 0}, 1},
    };
    // Runs every row even after one fails, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases) {
        // Tags any failure inside this iteration with the row's name, so the report points at one
        // row of the table.
        SCOPED_TRACE(c.line);
        // Prints the rating beside a wrong bar count. This shows whether the rating or the mapping
        // from rating to bars moved.
        EXPECT_EQ(c.quality.bars(), c.bars) << "R = " << c.quality.rating();
    }
}
