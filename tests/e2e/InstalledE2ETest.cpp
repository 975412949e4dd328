// SPDX-License-Identifier: MIT
// The installed program, as a user of the Debian package starts it: its
// first two lines, every pixel of its window, and q. Run by the package
// test on a fresh root, against /usr/bin/tavrin.

#include <gtest/gtest.h>

#include "tests/e2e/TavrinProcess.h"

namespace {

TEST(InstalledE2E, StartsDrawsTheSceneAndQuitsWithStatusZero) {
    TavrinProcess tavrin;
    ASSERT_TRUE(tavrin.start());
    EXPECT_EQ(tavrin.startupLines, (std::vector<std::string>{"Init OpenGL", "Init Finished"}));
    EXPECT_EQ(tavrin.x.title(tavrin.window), "Tavrin");
    EXPECT_TRUE(tavrin.showsScene());
    EXPECT_TRUE(tavrin.quit());
}

}  // namespace
