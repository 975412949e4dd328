// SPDX-License-Identifier: MIT
// The real binary under valgrind's memcheck, driven through a short session
// of every kind of input and closed by the window manager: no error may
// come from Tavrin's own code, and nothing it allocated may be left at
// exit, reachable or not, which shows that the close destroyed the viewer.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/e2e/MemcheckReport.h"
#include "tests/e2e/TavrinProcess.h"

namespace {

using namespace std::chrono_literals;

TEST(TavrinMemcheck, ASessionOfEveryInputHasNoErrorInTavrinsCode) {
    // A directory of this run's own: other users and runs use the same
    // temporary directory.
    std::string dir = ::testing::TempDir() + "tavrin-memcheck.XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << "cannot make a directory from " << dir;
    // Gone on every way out, a failed assertion included.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeDir(
        &dir, [](const std::string* d) { std::filesystem::remove_all(*d); });
    const std::string log = dir + "/memcheck.log";
    TavrinProcess tavrin({VALGRIND, "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=all",
                          "--num-callers=30",
                          "--keep-debuginfo=yes", "--log-file=" + log});
    ASSERT_TRUE(tavrin.start());
    ASSERT_TRUE(tavrin.showsScene({}, 120s));
    for (const auto key : {XK_l, XK_i, XK_o, XK_f, XK_w, XK_Escape}) {
        tavrin.tap(key);
        ASSERT_TRUE(tavrin.line(60s).has_value());
        ASSERT_TRUE(tavrin.line(60s).has_value());
    }
    tavrin.click(1, screen::kInsidePolygonAtRest.x, screen::kInsidePolygonAtRest.y);
    ASSERT_TRUE(tavrin.line(60s).has_value());
    tavrin.x.pointerTo(tavrin.window, 300, 300);
    tavrin.x.button(3, true);
    tavrin.x.pointerTo(tavrin.window, 320, 310);
    tavrin.x.pointerTo(tavrin.window, 340, 290);
    EXPECT_TRUE(tavrin.line(60s).has_value());
    EXPECT_TRUE(tavrin.line(60s).has_value());
    // Left presses past the window's edge, which the drag's grab still
    // delivers: the read there leaves the probe's buffer as it was, so an
    // unset byte in it is reported whatever the stack held.
    for (const auto& [px, py] : {std::pair{1500, 300}, std::pair{300, 900}}) {
        tavrin.x.pointerTo(tavrin.window, px, py);
        EXPECT_TRUE(tavrin.line(60s).has_value());
        tavrin.x.button(1, true);
        tavrin.x.button(1, false);
        const auto probe = tavrin.line(60s);
        ASSERT_TRUE(probe.has_value());
        EXPECT_TRUE(lines::matches(lines::Expected::probeAt(px, py), *probe));
    }
    tavrin.x.button(3, false);
    tavrin.x.resize(tavrin.window, 900, 500);
    tavrin.captureUntil([](const Image& i) { return i.width == 900; }, 60s);
    tavrin.click(1, 450, 250);
    ASSERT_TRUE(tavrin.line(60s).has_value());

    // The toolkit ends the process on a close through exit(), which runs
    // the viewer's destruction (its default, which main also asks for).
    tavrin.x.requestClose(tavrin.window);
    EXPECT_EQ(tavrin.linesUntilEnd(120s), std::vector<std::string>{}) << "a close reports nothing";
    const auto status = tavrin.wait(120s);
    ASSERT_TRUE(status.has_value()) << "still running after WM_DELETE_WINDOW";
    ASSERT_TRUE(status->exited && status->code == 0) << toString(*status);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(text.str().find("ERROR SUMMARY"), std::string::npos) << "no memcheck report in " << log;
    int ours = 0;
    for (const auto& record : memcheck::errorRecords(text.str())) {
        if (memcheck::fromTavrin(record)) {
            ++ours;
            ADD_FAILURE() << "memcheck error in Tavrin's code, or a block it allocated left at exit:\n" << record;
        }
    }
    EXPECT_EQ(ours, 0);
}

}  // namespace
