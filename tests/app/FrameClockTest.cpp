// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>

#include "app/FrameClock.h"

namespace {

struct Interval {
    int now;
    int last;
    float seconds;
};

TEST(FrameClockTest, IntervalIsTheMillisecondDifferenceInSinglePrecision) {
    const Interval cases[] = {
        {16, 0, 16 * 0.001f},
        {1016, 1000, 16 * 0.001f},
        {1000, 1000, 0.0f},
        {INT_MIN + 10, INT_MAX - 5, 16 * 0.001f},  // the clock wrapped
        {0, 2080000000, -2080000000 * 0.001f},     // reset at toolkit start-up
        {INT_MAX, INT_MIN, -1 * 0.001f},           // as far apart as an int goes
    };
    for (const Interval& c : cases) {
        EXPECT_EQ(frameInterval(c.now, c.last), c.seconds) << "now " << c.now << ", last " << c.last;
    }
}

}  // namespace
