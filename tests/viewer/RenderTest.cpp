// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <vector>

#include "shapes/Drawable.h"
#include "shapes/MarkerShape.h"
#include "tests/viewer/GlRig.h"
#include "tests/viewer/MarkPixels.h"

namespace {

using ViewerRender = ViewerFixture;

// Well inside the polygon at rest, in GL's counting.
constexpr screen::Pixel kInside{screen::kInsidePolygonAtRest.x, INITIAL_HEIGHT - 1 - screen::kInsidePolygonAtRest.y};

TEST_F(ViewerRender, AFailingProbeNamesPositionExpectedAndObserved) {
    drawFrame();
    const auto r = rig::pixelIs(kInside.x, kInside.row, colour::green, "deliberately wrong");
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

TEST(ViewerLifetime, DestroyingTheViewerDeletesEachShapeOnce) {
    int deletions = 0;
    {
        CapturedConsole quiet;
        SceneViewer viewer(quiet.file());
        viewer.buildScene();
        viewer.addDrawable(new CountingDrawable(deletions));
    }
    // The marker goes the same way; a second delete of it would stop the
    // sanitizer build here.
    EXPECT_EQ(deletions, 1);
}

// A zero width or height makes the projection's bounds equal: GL rejects
// it and draws nothing; the next frame at a real size is whole.
TEST_F(ViewerRender, AZeroSizeDrawsNothingAndTheNextSizeDrawsTheScene) {
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const auto& [w, h] : {std::pair{0, 600}, std::pair{1270, 0}, std::pair{0, 0}}) {
        viewer.reshape(w, h);
        drawFrame();
        while (glGetError() != GL_NO_ERROR) {
        }
        std::vector<GLubyte> rgba(1270 * 600 * 4, 7);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1270, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        long drawn = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            drawn += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
        }
        EXPECT_EQ(drawn, 0) << w << " x " << h << ": pixels drawn in the cleared window";
        viewer.reshape(1270, 600);
        drawFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after " << w << " x " << h;
        EXPECT_TRUE(rig::showsScene({})) << "back from " << w << " x " << h;
    }
}

TEST_F(ViewerRender, ShapesDrawInListOrder) {
    // A second marker over the frame's left edge: the first marker's frame
    // is drawn before the second's polygon, so the depth test keeps the line
    // there. Drawn the other way round, the polygon would cover it.
    auto* second = new MarkerShape();
    second->setPose(-240.0, 0.0, 0.0);
    viewer.addDrawable(second);
    drawFrame();
    // World (-200, 40): the edge lights column 434 or 435 at GL row 340,
    // both inside the second polygon.
    const Rgb left = rig::readPixel(434, 340);
    const Rgb right = rig::readPixel(435, 340);
    EXPECT_TRUE((left == colour::green && right == colour::red) || (left == colour::red && right == colour::green))
        << "columns 434 and 435 at GL row 340: expected one green (the frame) and one red (the second polygon), "
           "observed "
        << toString(left) << " and " << toString(right);
    EXPECT_TRUE(rig::pixelIs(kInside.x, kInside.row, colour::red, "the first marker, local (40, 25)"));
}

struct Size {
    int width;
    int height;
};

void PrintTo(const Size& s, std::ostream* out) { *out << s.width << " x " << s.height; }

class ViewerExactPixels : public ViewerFixture, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        ASSERT_TRUE(rig::resizeWindow(GetParam().width, GetParam().height));
        viewer.reshape(GetParam().width, GetParam().height);
    }
};

TEST_P(ViewerExactPixels, WorldOriginIsThePixelAtTheIntegerCentre) {
    const auto [w, h] = GetParam();
    viewer.addDrawable(new MarkPixels(MarkPixels::What::originSquare, w, h));
    drawFrame();
    // World (0.25, 0.25) to (0.75, 0.75) covers one pixel centre: column
    // w / 2, row h / 2 (635 and 300 for 1270 x 600 and for 1271 x 601).
    const int cx = w / 2;
    const int cy = h / 2;
    for (int row = cy - 2; row <= cy + 2; ++row) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            EXPECT_TRUE(rig::pixelIs(x, row, x == cx && row == cy ? colour::blue : colour::black,
                                     "the origin's pixel"));
        }
    }
}

TEST_P(ViewerExactPixels, OutermostColumnsAndRowsAreDrawnAndNothingInsideThem) {
    // Plain names: clang before 16 cannot capture a structured binding.
    const int w = GetParam().width;
    const int h = GetParam().height;
    viewer.addDrawable(new MarkPixels(MarkPixels::What::border, w, h));
    drawFrame();
    int faults = 0;
    const auto expect = [&](int x, int row, Rgb c, const char* why) {
        const auto r = rig::pixelIs(x, row, c, why);
        if (!r && ++faults <= 8) {
            ADD_FAILURE() << w << " x " << h << ": " << r.message();
        }
    };
    for (int x = 0; x < w; ++x) {
        expect(x, 0, colour::yellow, "bottom row");
        expect(x, h - 1, colour::blue, "top row");
        if (x > 0 && x < w - 1) {
            expect(x, 1, colour::black, "next to the bottom row");
            expect(x, h - 2, colour::black, "next to the top row");
        }
    }
    for (int row = 1; row < h - 1; ++row) {
        expect(0, row, colour::blue, "left column");
        expect(w - 1, row, colour::blue, "right column");
        if (row > 1 && row < h - 2) {
            expect(1, row, colour::black, "next to the left column");
            expect(w - 2, row, colour::black, "next to the right column");
        }
    }
    EXPECT_EQ(faults, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewerExactPixels,
                         ::testing::Values(Size{1270, 600}, Size{1271, 601}, Size{1269, 599}, Size{901, 500},
                                           Size{900, 501}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
