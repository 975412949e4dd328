// SPDX-License-Identifier: MIT
// The screen model itself: a model that allowed too much would let every
// whole-window comparison pass, so its slack is pinned here.

#include <gtest/gtest.h>

#include "tests/screen/ScreenModel.h"

namespace {

using screen::kBlack;
using screen::kGreen;
using screen::kRed;

TEST(ScreenModelTest, AtRestItsSlackIsExactlyTheEdgesAndTheLines) {
    const screen::Model model({.width = 1270, .height = 600, .lines = screen::Lines::diamondExit});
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
    // At rest the polygon's vertices lie on pixel corners and pixel
    // centres on the half-integers.
    // Area (shoelace): (-800 + 4000 + 2500 - 500 - 100) / 2 = 2550.
    // Centres on the outline: edge d = g (u, v), u and v coprime, passes a
    // centre at every odd multiple of d / 2g when u and v are both odd:
    // (90, 10), (-50, 30) and (-30, -70) ten each, (0, 50) and (-10, -20)
    // none; 30 in all. No other centre is within 1/16 of it (the nearest
    // lie 10 / |d| or 1/2 away).
    // Centres strictly inside: Pick on the integer lattice and on the
    // lattice x = y (mod 2) of the doubled polygon, whose difference is the
    // centres, gives A - (centres on the outline) / 2 = 2550 - 15 = 2535.
    // Red or black: those 30, the notch GL's fan from (10, 10) fills past
    // the reflex vertex (20, 30), triangle (10, 10), (50, 100), (20, 30) of
    // area 50, which holds 50 - 10 / 2 = 45 centres (the same rule), and
    // the 10 centres outside it within 1/16 of its side (40, 90), off it by
    // 5 / |(40, 90)| = 0.051: 85.
    // The frame's lines lie on pixel boundaries; each may light either
    // side (the same side for all, checked apart), a fragment past each
    // end included: 2 x 602 + 2 x 602 + 2 x 402 + 2 x 402 pixels, less the
    // 4 x 4 at the corners counted twice: 4000.
    EXPECT_EQ(redOnly, 2535);
    EXPECT_EQ(redOrBelow, 85);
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
    // One step along each edge per pixel, clear of 1.5 pixels at each
    // corner: centres 436.5 to 1033.5 across, 101.5 to 498.5 up, twice.
    EXPECT_EQ(model.lineSteps().size(), 2 * 598u + 2 * 398u);
}

// A 64 x 48 window with the frame's left edge down column 32 and part of
// the polygon left of it.
class SmallWindowModel : public ::testing::Test {
protected:
    const screen::Model model{{.width = 64,
                               .height = 48,
                               .viewX = 200,
                               .shapeX = -230,
                               .shapeY = -30,
                               .lines = screen::Lines::diamondExit}};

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

// In a 640 x 480 window at rest the frame's bottom and top edges lie on
// the boundaries under GL rows 40 and 440, its left edge left of column
// 120. A rasteriser's rule picks one side for every such line: one line
// lit a unit off shows against the others.
TEST(ScreenModelTest, LinesOnPixelBoundariesAllLightTheSameSide) {
    const screen::Model model({.width = 640, .height = 480, .lines = screen::Lines::diamondExit});
    struct Case {
        int bottomRow;
        int topRow;
        int leftColumn;
        const char* fault;  // "" for none
    };
    const Case cases[] = {
        {39, 439, 119, ""},
        {40, 440, 120, ""},
        {39, 440, 119, "the line at GL row 40 lit the row below, the line at GL row 440 lit the row above"},
        {40, 439, 119, "the line at GL row 40 lit the row above, the line at GL row 440 lit the row below"},
    };
    for (const Case& c : cases) {
        Image picture{640, 480, std::vector<Rgb>(640 * 480)};
        const auto set = [&](int x, int row, Rgb colour) {
            picture.pixels[static_cast<std::size_t>(479 - row) * 640 + x] = colour;
        };
        for (int row = 0; row < 480; ++row) {
            for (int x = 0; x < 640; ++x) {
                set(x, row, (model.allowed(x, row) & kRed) != 0 ? colour::red : colour::black);
            }
        }
        for (int x = 120; x < 640; ++x) {
            set(x, c.bottomRow, colour::green);
            set(x, c.topRow, colour::green);
        }
        for (int row = 40; row < 440; ++row) {
            set(c.leftColumn, row, colour::green);
        }
        const std::string why = model.mismatches(picture, 1);
        if (*c.fault == '\0') {
            EXPECT_EQ(why, "") << "rows " << c.bottomRow << " and " << c.topRow;
        } else {
            EXPECT_NE(why.find(std::string("frame lines on pixel boundaries lit different sides: ") + c.fault),
                      std::string::npos)
                << why;
        }
    }
}

}  // namespace
