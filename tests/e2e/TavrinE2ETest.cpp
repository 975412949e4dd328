#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/e2e/TavrinProcess.h"

namespace {

using namespace std::chrono_literals;

class TavrinE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrin.start());
        ASSERT_TRUE(tavrin.x.hasXTest()) << "the X server has no XTEST extension";
    }

    // Ends the process with q and checks that it left cleanly.
    void quit() {
        tavrin.tap(XK_q);
        const auto rest = tavrin.linesUntilEnd();
        ASSERT_GE(rest.size(), 2u);
        EXPECT_EQ(rest[rest.size() - 2], "KEY q down");
        EXPECT_EQ(rest.back(), "Exit") << "Exit must be the last line";
        const auto status = tavrin.child->wait(30s);
        ASSERT_TRUE(status.has_value()) << "still running after q";
        EXPECT_TRUE(status->exited && status->code == 0) << toString(*status);
    }

    TavrinProcess tavrin;
};

TEST_F(TavrinE2E, StartsWithItsTwoLinesATitledWindowAndTheScene) {
    EXPECT_EQ(tavrin.startupLines, (std::vector<std::string>{"Init OpenGL", "Init Finished"}));
    EXPECT_EQ(tavrin.x.title(tavrin.window), "Tavrin");
    int w = 0;
    int h = 0;
    ASSERT_TRUE(tavrin.x.clientSize(tavrin.window, w, h));
    EXPECT_EQ(w, 1270);
    EXPECT_EQ(h, 600);
    EXPECT_TRUE(tavrin.showsScene(0, 0, 0, 0));
    // Fixed numbers as well as the shared maths: (40, 25) in the polygon is
    // column 675, window row 274.
    const Image shot = tavrin.x.capture(tavrin.window);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.at(675, 274), (Rgb{255, 0, 0})) << "observed " << toString(shot.at(675, 274));
    EXPECT_EQ(shot.at(635, 399), (Rgb{0, 0, 0})) << "observed " << toString(shot.at(635, 399));
}

TEST_F(TavrinE2E, ResizedFromOutsideItRedrawsCentredWithoutInput) {
    for (const auto& size :
         {std::pair{900, 500}, std::pair{1271, 601}, std::pair{640, 480}, std::pair{1270, 600}}) {
        const int w = size.first;
        const int h = size.second;
        tavrin.x.resize(tavrin.window, w, h);
        const Image settled =
            tavrin.captureUntil([&](const Image& i) { return i.width == w && i.height == h; });
        ASSERT_EQ(settled.width, w);
        EXPECT_TRUE(tavrin.showsScene(0, 0, 0, 0)) << "after a resize to " << w << " x " << h;
    }
}

TEST_F(TavrinE2E, CloseRequestFromTheWindowManagerExitsZero) {
    tavrin.x.requestClose(tavrin.window);
    const auto status = tavrin.child->wait(30s);
    ASSERT_TRUE(status.has_value()) << "still running after WM_DELETE_WINDOW";
    EXPECT_TRUE(status->exited && status->code == 0)
        << toString(*status) << "; stderr: " << tavrin.child->errors();
}

TEST_F(TavrinE2E, ShiftLIsReportedAsLAndMovesThePolygonTenPixelsRight) {
    ASSERT_TRUE(tavrin.showsScene(0, 0, 0, 0));
    tavrin.tap(XK_l, XK_Shift_L);
    EXPECT_EQ(tavrin.line(), "KEY l down");
    EXPECT_EQ(tavrin.line(), "KEY l up");
    EXPECT_TRUE(tavrin.showsScene(0, 0, 10, 0));

    tavrin.tap(XK_f);
    EXPECT_EQ(tavrin.line(), "KEY f down");
    EXPECT_EQ(tavrin.line(), "KEY f up");
    EXPECT_TRUE(tavrin.showsScene(10, 0, 10, 0));

    tavrin.tap(XK_Escape);
    tavrin.tap(XK_Return);
    EXPECT_EQ(tavrin.line(), "KEY \x1b down");
    EXPECT_EQ(tavrin.line(), "KEY \x1b up");
    EXPECT_EQ(tavrin.line(), "KEY \r down");
    EXPECT_EQ(tavrin.line(), "KEY \r up");
    quit();
}

TEST_F(TavrinE2E, LeftClicksReportTheBytesOnScreen) {
    ASSERT_TRUE(tavrin.showsScene(0, 0, 0, 0));
    const Image shot = tavrin.x.capture(tavrin.window);
    // The frame's bottom edge is a line between rows 499 and 500 (GL rows 99
    // and 100); click the pixel it actually lit.
    int lineY = -1;
    for (int y = 498; y <= 501; ++y) {
        if (shot.at(735, y) == Rgb{0, 255, 0}) {
            lineY = y;
        }
    }
    ASSERT_NE(lineY, -1) << "no green frame pixel near (735, 499)";
    struct Click {
        int x;
        int y;
        const char* rgb;
    };
    for (const Click c :
         {Click{675, 274, "255, 0, 0"}, Click{735, lineY, "0, 255, 0"}, Click{100, 50, "0, 0, 0"}}) {
        tavrin.click(1, c.x, c.y);
        const auto l = tavrin.line();
        ASSERT_TRUE(l.has_value());
        const std::string head = " mousePos = ( " + std::to_string(c.x) + ", " + std::to_string(c.y) +
                                 " )  color = ( " + c.rgb + ", ";
        EXPECT_EQ(l->substr(0, head.size()), head) << *l;
        EXPECT_EQ(l->back(), ')') << *l;
    }
    quit();
}

TEST_F(TavrinE2E, RightDragPansAndTheWindowShowsTheReportedOffset) {
    ASSERT_TRUE(tavrin.showsScene(0, 0, 0, 0));
    tavrin.x.pointerTo(tavrin.window, 300, 300);
    tavrin.x.button(3, true);
    // Ten steps of 5 right and 2 up: each a motion event and a pan line.
    std::string last;
    for (int i = 1; i <= 10; ++i) {
        tavrin.x.pointerTo(tavrin.window, 300 + 5 * i, 300 - 2 * i);
        const auto l = tavrin.line();
        ASSERT_TRUE(l.has_value()) << "no pan line for motion " << i;
        last = *l;
    }
    tavrin.x.button(3, false);
    EXPECT_EQ(last, "( 12, 4.8 )");
    // (12, 4.8) on screen: every probe sits far enough from edges for the
    // fraction not to matter.
    EXPECT_TRUE(tavrin.showsScene(12, 5, 0, 0));
    quit();
}

}  // namespace
