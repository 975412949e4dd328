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

TEST(FrameClock, IntervalIsTheMillisecondDifferenceInSinglePrecision) {
    // The viewer ignores the interval; what matters is that taking it is
    // defined where the clock wraps (the sanitized build checks that).
    const Interval cases[] = {
        {1016, 1000, 16 * 0.001f},
        {INT_MIN + 10, INT_MAX - 5, 16 * 0.001f},
    };
    for (const Interval& c : cases) {
        EXPECT_EQ(frameInterval(c.now, c.last), c.seconds) << "now " << c.now << ", last " << c.last;
    }
}

}  // namespace
