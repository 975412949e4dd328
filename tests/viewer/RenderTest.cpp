#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>

#include "shapes/Drawable.h"
#include "shapes/MarkerShape.h"
#include "tests/support/GlRig.h"

namespace {

using rig::kBlack;
using rig::kGreen;
using rig::kRed;

struct Probe {
    int x;
    int row;
    Rgb colour;
    bool line;
    const char* why;
};

// The scene at rest in the 1270 x 600 window, in GL pixels: world (0, 0) is
// column 635, row 300.
const Probe kRestProbes[] = {
    {675, 325, kRed, false, "polygon, local (40, 25)"},
    {705, 330, kRed, false, "polygon, local (70, 30)"},
    {680, 360, kRed, false, "polygon, local (45, 60)"},
    {735, 100, kGreen, true, "frame bottom edge, y = -200"},
    {1035, 300, kGreen, true, "frame right edge, x = 400"},
    {935, 500, kGreen, true, "frame top edge, y = 200"},
    {435, 200, kGreen, true, "frame left edge, x = -200"},
    {635, 200, kBlack, false, "inside the frame, off the polygon"},
    {100, 550, kBlack, false, "outside the frame"},
    {1200, 50, kBlack, false, "outside the frame"},
    {645, 305, kBlack, false, "below the first vertex (10, 10)"},
};

::testing::AssertionResult probeAll(const Probe* begin, const Probe* end) {
    ::testing::AssertionResult all = ::testing::AssertionSuccess();
    std::ostringstream failures;
    for (const Probe* p = begin; p != end; ++p) {
        auto r = p->line ? rig::lineNear(p->x, p->row, p->colour, p->why)
                         : rig::pixelIs(p->x, p->row, p->colour, p->why);
        if (!r) {
            all = ::testing::AssertionFailure();
            failures << "\n  " << r.message();
        }
    }
    if (!all) {
        all << failures.str();
    }
    return all;
}

TEST_F(ViewerTest, InitReportsAndKeepsTheInitialSize) {
    SceneViewer fresh(console);
    EXPECT_TRUE(fresh.init(INITIAL_WIDTH, INITIAL_HEIGHT));
    EXPECT_EQ(takeConsole(), "Init OpenGL\nInit Finished\n");
    EXPECT_EQ(fresh.width, 1270);
    EXPECT_EQ(fresh.height, 600);
    EXPECT_TRUE(fresh.scene.empty());
    fresh.buildScene();
    ASSERT_EQ(fresh.scene.size(), 1u);
    EXPECT_EQ(fresh.controlled, fresh.scene.front());
    EXPECT_EQ(takeConsole(), "");
}

TEST_F(ViewerTest, SceneAtRestLandsWhereTheGeometrySays) {
    drawFrame();
    EXPECT_TRUE(probeAll(std::begin(kRestProbes), std::end(kRestProbes)));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

TEST_F(ViewerTest, RenderSwapsTheFrameOntoTheScreen) {
    viewer.render();
    glFinish();
    // Read back by the X server, as a user's screenshot would: window rows
    // count from the top. The swap's image may still be on its way to the
    // server, so look again until it shows or the bound runs out.
    const auto mismatches = [](const Image& screen) {
        std::string why;
        for (const auto& p : kRestProbes) {
            const Rgb seen = screen.contains(p.x, 599 - p.row) ? screen.at(p.x, 599 - p.row) : Rgb{};
            if (!p.line && seen != p.colour) {
                why += "\n  window pixel (" + std::to_string(p.x) + ", " + std::to_string(599 - p.row) + ") [" +
                       p.why + "]: expected " + toString(p.colour) + ", observed " + toString(seen);
            }
        }
        return why;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Image screen = rig::captureWindow();
    while (!mismatches(screen).empty() && std::chrono::steady_clock::now() < deadline) {
        screen = rig::captureWindow();
    }
    ASSERT_EQ(screen.width, 1270);
    ASSERT_EQ(screen.height, 600);
    EXPECT_EQ(mismatches(screen), "");
}

TEST_F(ViewerTest, ViewTurnedNinetyTurnsTheSceneAboutTheCentre) {
    viewer.viewAngle = 90.0f;
    drawFrame();
    // A world point (x, y) now shows at centre + (-y, x).
    const Probe turned[] = {
        {610, 340, kRed, false, "polygon, local (40, 25) turned"},
        {835, 200, kGreen, true, "bottom edge, now vertical at column 835"},
        {435, 400, kGreen, true, "top edge, now vertical at column 435"},
        {635, 100, kGreen, true, "left edge, now horizontal at row 100"},
        {1035, 300, kBlack, false, "where the right edge was"},
        {735, 500, kBlack, false, "where the top edge was"},
    };
    EXPECT_TRUE(probeAll(std::begin(turned), std::end(turned)));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

struct ReshapeCase {
    int width;
    int height;
    int originColumn;  // world x = 0
    int originRow;     // world y = 0
};

void PrintTo(const ReshapeCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class ReshapeTest : public ViewerTest, public ::testing::WithParamInterface<ReshapeCase> {};

TEST_P(ReshapeTest, ReshapeKeepsTheOriginAtTheIntegerCentre) {
    const ReshapeCase c = GetParam();
    rig::resizeWindow(c.width, c.height);
    viewer.reshape(c.width, c.height);
    EXPECT_EQ(viewer.width, c.width);
    EXPECT_EQ(viewer.height, c.height);
    drawFrame();
    const Probe probes[] = {
        {c.originColumn + 40, c.originRow + 25, kRed, false, "polygon, local (40, 25)"},
        {c.originColumn + 400, c.originRow, kGreen, true, "frame right edge"},
        {c.originColumn - 200, c.originRow, kGreen, true, "frame left edge"},
        {c.originColumn + 100, c.originRow + 200, kGreen, true, "frame top edge"},
        {c.originColumn, c.originRow - 100, kBlack, false, "inside the frame"},
    };
    EXPECT_TRUE(probeAll(std::begin(probes), std::end(probes)));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReshapeTest,
                         ::testing::Values(ReshapeCase{1271, 601, 635, 300}, ReshapeCase{1269, 599, 634, 299},
                                           ReshapeCase{900, 500, 450, 250}, ReshapeCase{1270, 600, 635, 300}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(ViewerTest, ZeroSizedWindowDrawsNothingAndBreaksNothing) {
    for (const auto& [w, h] : {std::pair{0, 600}, std::pair{1270, 0}, std::pair{0, 0}}) {
        // Leave something on screen first, so a black result means cleared.
        drawFrame();
        viewer.reshape(w, h);
        drawFrame();
        while (glGetError() != GL_NO_ERROR) {
        }
        for (const auto& p : kRestProbes) {
            EXPECT_TRUE(rig::pixelIs(
                p.x, p.row, kBlack,
                "nothing drawn in a " + std::to_string(w) + " x " + std::to_string(h) + " window"));
        }
    }
    viewer.reshape(INITIAL_WIDTH, INITIAL_HEIGHT);
    drawFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(probeAll(std::begin(kRestProbes), std::end(kRestProbes)));
}

TEST_F(ViewerTest, AFailingProbeNamesPositionExpectedAndObserved) {
    drawFrame();
    const auto r = rig::pixelIs(675, 325, kGreen, "deliberately wrong");
    ASSERT_FALSE(r);
    EXPECT_STREQ(r.message(),
                 "pixel (675, 325) [deliberately wrong]: expected (0, 255, 0), observed (255, 0, 0)");
}

class CountingDrawable : public Drawable {
public:
    explicit CountingDrawable(int& deletions) : deletions(deletions) {}
    ~CountingDrawable() override { ++deletions; }
    void draw() override {}

private:
    int& deletions;
};

TEST(SceneViewerLifetime, DestroyingTheViewerDeletesEachShapeOnce) {
    int deletions = 0;
    {
        std::ostringstream quiet;
        SceneViewer viewer(quiet);
        viewer.buildScene();
        viewer.addDrawable(new CountingDrawable(deletions));
        EXPECT_EQ(viewer.scene.size(), 2u);
    }
    // The marker goes the same way; a second delete of it would stop the
    // sanitizer build here.
    EXPECT_EQ(deletions, 1);
}

TEST(MarkerShapeTest, SetPoseStoresThePoseInDoublePrecision) {
    MarkerShape marker;
    EXPECT_EQ(marker.x, 0.0);
    EXPECT_EQ(marker.y, 0.0);
    EXPECT_EQ(marker.angle, 0.0);
    marker.setPose(1.5f, -2.25f, 370.0f);
    EXPECT_EQ(marker.x, 1.5);
    EXPECT_EQ(marker.y, -2.25);
    EXPECT_EQ(marker.angle, 370.0);
}

TEST_F(ViewerTest, EveryShapeDrawsItsOwnFrameInListOrder) {
    auto* second = new MarkerShape();
    second->setPose(-300.0, -100.0, 0.0);
    viewer.addDrawable(second);
    drawFrame();
    EXPECT_TRUE(rig::pixelIs(675, 325, kRed, "first marker"));
    EXPECT_TRUE(rig::pixelIs(375, 225, kRed, "second marker, local (40, 25) at (-300, -100)"));
    EXPECT_TRUE(rig::lineNear(1035, 300, kGreen, "the shared frame"));
}

}  // namespace

namespace {

const Rgb kBlue{0, 0, 255};

// A drawable in window-pixel units of the viewer's projection: it paints
// the world unit square at the origin, or the window's outermost columns
// and rows, so that where a single pixel lands can be checked exactly.
class MarkPixels : public Drawable {
public:
    enum class What { originSquare, border };
    MarkPixels(const SceneViewer& viewer, What what) : viewer(viewer), what(what) {}
    void draw() override {
        glBegin(GL_QUADS);
        glColor3f(0.0f, 0.0f, 1.0f);
        if (what == What::originSquare) {
            quad(0, 0, 1, 1);
        } else {
            const float left = static_cast<float>(-viewer.width / 2);
            const float bottom = static_cast<float>(-viewer.height / 2);
            const float right = left + static_cast<float>(viewer.width);
            const float top = bottom + static_cast<float>(viewer.height);
            quad(left, bottom, left + 1, top);
            quad(right - 1, bottom, right, top);
            quad(left, bottom, right, bottom + 1);
            quad(left, top - 1, right, top);
        }
        glEnd();
    }

private:
    static void quad(float x0, float y0, float x1, float y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    }

    const SceneViewer& viewer;
    What what;
};

struct Size {
    int width;
    int height;
};

void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }

class ExactPixelTest : public ViewerTest, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        rig::resizeWindow(GetParam().width, GetParam().height);
        viewer.reshape(GetParam().width, GetParam().height);
    }
};

TEST_P(ExactPixelTest, WorldOriginIsThePixelAtTheIntegerCentre) {
    viewer.addDrawable(new MarkPixels(viewer, MarkPixels::What::originSquare));
    drawFrame();
    // World (0, 0) to (1, 1) covers one pixel centre: column w / 2, row h / 2
    // (635 and 300 for 1270 x 600 and for 1271 x 601).
    const int cx = viewer.width / 2;
    const int cy = viewer.height / 2;
    for (int row = cy - 2; row <= cy + 2; ++row) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            EXPECT_TRUE(rig::pixelIs(x, row, x == cx && row == cy ? kBlue : kBlack, "world unit square at the origin"));
        }
    }
}

TEST_P(ExactPixelTest, OutermostColumnsAndRowsAreDrawnAndNothingInsideThem) {
    viewer.addDrawable(new MarkPixels(viewer, MarkPixels::What::border));
    drawFrame();
    const int w = viewer.width;
    const int h = viewer.height;
    int faults = 0;
    const auto expect = [&](int x, int row, Rgb colour, const char* why) {
        const auto r = rig::pixelIs(x, row, colour, why);
        if (!r && ++faults <= 8) {
            ADD_FAILURE() << w << " x " << h << ": " << r.message();
        }
    };
    for (int x = 0; x < w; ++x) {
        expect(x, 0, kBlue, "bottom row");
        expect(x, h - 1, kBlue, "top row");
        if (x > 0 && x < w - 1) {
            expect(x, 1, kBlack, "next to the bottom row");
            expect(x, h - 2, kBlack, "next to the top row");
        }
    }
    for (int row = 0; row < h; ++row) {
        expect(0, row, kBlue, "left column");
        expect(w - 1, row, kBlue, "right column");
        if (row > 0 && row < h - 1) {
            expect(1, row, kBlack, "next to the left column");
            expect(w - 2, row, kBlack, "next to the right column");
        }
    }
    EXPECT_EQ(faults, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExactPixelTest,
                         ::testing::Values(Size{1270, 600}, Size{1271, 601}, Size{1269, 599}, Size{901, 500},
                                           Size{900, 501}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(ViewerTest, WhereTheMarkerCoversTheFrameTheMarkerStaysRed) {
    // 24 steps left put the frame's left edge (world x = -200) through the
    // polygon's local x = 40, from local y = 15 to 75.
    for (int i = 0; i < 24; ++i) {
        viewer.onKey('j', true);
    }
    drawFrame();
    // The edge may light column 434 or 435; both are inside the polygon at
    // world y = 40 and must stay red. Below the polygon the edge shows.
    EXPECT_TRUE(rig::pixelIs(434, 340, kRed, "polygon over the frame's left edge"));
    EXPECT_TRUE(rig::pixelIs(435, 340, kRed, "polygon over the frame's left edge"));
    EXPECT_TRUE(rig::lineNear(435, 250, kGreen, "frame's left edge below the polygon"));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

}  // namespace
