// SPDX-License-Identifier: MIT
// The screen model itself: a model that allowed too much would let every
// whole-window comparison pass, so its slack is pinned here.

#include <gtest/gtest.h>

#include "tests/support/ScreenModel.h"

namespace {

using screen::kBlack;
using screen::kGreen;
using screen::kRed;

TEST(ScreenModelTest, AtRestItsSlackIsExactlyTheEdgesAndTheLines) {
    const screen::Model model({.width = 1270, .height = 600});
    long redOnly = 0;
    long redOrBelow = 0;
    long lineOrBlack = 0;
    for (int row = 0; row < 600; ++row) {
        for (int x = 0; x < 1270; ++x) {
            const std::uint8_t may = model.allowed(x, row);
            redOnly += may == kRed;
            redOrBelow += (may & kRed) != 0 && may != kRed;
            lineOrBlack += may == (kGreen | kBlack);
        }
    }
    // The polygon's area is 2550 and its outline 297.5 long: about
    // 2550 - 297.5 / 2 pixel centres lie inside it past the half-pixel band,
    // and about 300 in the band, with the notch at its concave vertex. The
    // frame's lines are 2 x 600 + 2 x 400 long, two pixels across, less the
    // corners they share. Pinned to the pixel: any change to the model's
    // slack shows here first.
    EXPECT_EQ(redOnly, 2436);
    EXPECT_EQ(redOrBelow, 284);
    EXPECT_EQ(lineOrBlack, 4000);

    struct Case {
        int x;
        int row;
        std::uint8_t may;
        const char* why;
    };
    const Case cases[] = {
        {675, 325, kRed, "inside the polygon, local (40, 25)"},
        {645, 305, kBlack, "below the first vertex"},
        {635, 200, kBlack, "inside the frame, off the polygon"},
        {735, 99, kGreen | kBlack, "the bottom edge may light row 99"},
        {735, 100, kGreen | kBlack, "or row 100"},
        {735, 98, kBlack, "but nothing further"},
        {735, 101, kBlack, "on either side"},
        {1034, 300, kGreen | kBlack, "the right edge may light column 1034"},
        {1036, 300, kBlack, "not column 1036"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen::describe(model.allowed(c.x, c.row)), screen::describe(c.may))
            << "pixel (" << c.x << ", " << c.row << "): " << c.why;
    }
    // One step along each edge per pixel, clear of the corners.
    EXPECT_EQ(model.lineSteps().size(), 1992u);
}

// A 64 x 48 window with the frame's left edge down column 32 and part of
// the polygon left of it.
class SmallWindowModel : public ::testing::Test {
protected:
    const screen::Model model{{.width = 64, .height = 48, .viewX = 200, .shapeX = -230, .shapeY = -30}};

    void set(int x, int row, Rgb c) { picture.pixels[static_cast<std::size_t>(47 - row) * 64 + x] = c; }
    // At every pixel the first colour it may show: red, or else black.
    void paintFirstAllowed() {
        for (int row = 0; row < 48; ++row) {
            for (int x = 0; x < 64; ++x) {
                set(x, row, (model.allowed(x, row) & kRed) != 0 ? colour::red : colour::black);
            }
        }
    }
    // And each step along the frame line lit where it may be green.
    void lightTheLine() {
        for (const auto& step : model.lineSteps()) {
            for (const screen::Pixel& p : step) {
                if ((model.allowed(p.x, p.row) & kGreen) != 0) {
                    set(p.x, p.row, colour::green);
                    break;
                }
            }
        }
    }

    Image picture{64, 48, std::vector<Rgb>(64 * 48)};
};

TEST_F(SmallWindowModel, APictureOfTheModelMatches) {
    ASSERT_GT(model.lineSteps().size(), 40u) << "the frame's left edge should cross the window";
    paintFirstAllowed();
    lightTheLine();
    EXPECT_EQ(model.mismatches(picture), "");
}

TEST_F(SmallWindowModel, OneWrongPixelIsNamed) {
    paintFirstAllowed();
    lightTheLine();
    set(42, 19, colour::green);  // local (40, 25) of the polygon
    EXPECT_EQ(model.mismatches(picture),
              "1 pixel fault(s) in the 64 x 48 window (view 200, 0, 0 deg; marker -230, -30, 0 deg), first 1:\n"
              "  pixel (42, GL row 19 = window row 28): expected red, observed (0, 255, 0) green");
}

TEST_F(SmallWindowModel, AMissingFrameLineFails) {
    paintFirstAllowed();
    const std::string why = model.mismatches(picture, 1);
    EXPECT_NE(why.find("frame line not drawn across"), std::string::npos) << why;
}

TEST_F(SmallWindowModel, AnAllBlackPictureFails) {
    const std::string why = model.mismatches(picture, 1);
    EXPECT_NE(why.find("expected red, observed (0, 0, 0) black"), std::string::npos) << why;
}

}  // namespace
