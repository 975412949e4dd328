// The installed program, as a user of the Debian package starts it: its
// first two lines, every pixel of its window, and q. Run by the package
// test on a fresh root, against /usr/bin/tavrin.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "tests/e2e/TavrinProcess.h"

namespace {

using namespace std::chrono_literals;

TEST(InstalledE2E, StartsDrawsTheSceneAndQuitsWithStatusZero) {
    TavrinProcess tavrin;
    ASSERT_TRUE(tavrin.start());
    EXPECT_EQ(tavrin.startupLines, (std::vector<std::string>{"Init OpenGL", "Init Finished"}));
    EXPECT_EQ(tavrin.x.title(tavrin.window), "Tavrin");
    EXPECT_TRUE(tavrin.showsScene());
    tavrin.tap(XK_q);
    const auto rest = tavrin.linesUntilEnd();
    EXPECT_EQ(rest, (std::vector<std::string>{"KEY q down", "Exit"}));
    const auto status = tavrin.wait(30s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_TRUE(status->exited && status->code == 0) << toString(*status);
}

}  // namespace
