// The screen model itself: a model that allowed too much would let every
// whole-window comparison pass, so its slack is pinned here.

#include <gtest/gtest.h>

#include "tests/support/ScreenModel.h"

namespace {

using screen::kBlack;
using screen::kGreen;
using screen::kRed;

TEST(ScreenModelTest, AtRestItsSlackIsOnlyTheEdgesAndTheLines) {
    const screen::Model model({.width = 1270, .height = 600});
    long redOnly = 0;
    long unsure = 0;
    for (int row = 0; row < 600; ++row) {
        for (int x = 0; x < 1270; ++x) {
            const std::uint8_t may = model.allowed(x, row);
            redOnly += may == kRed;
            unsure += may != kRed && may != kBlack;
        }
    }
    // The polygon's area is 2550 and its outline 297.5 long: inside the
    // half-pixel band lie about 2550 - 297.5 / 2 pixel centres.
    EXPECT_GT(redOnly, 2550 - 298);
    EXPECT_LT(redOnly, 2550);
    // Slack: a band one pixel wide along the outline and the notch at its
    // concave vertex (about 300 + 200), two rows or columns along the
    // frame's 2000 pixels of lines.
    EXPECT_LT(unsure, 300 + 200 + 2 * 2000 + 16);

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
    EXPECT_GT(model.lineSteps().size(), 2u * (600 - 4) + 2u * (400 - 4));
    EXPECT_LE(model.lineSteps().size(), 2u * 600 + 2u * 400);
}

TEST(ScreenModelTest, AWindowShowingTheModelMatchesAndOneWrongPixelIsNamed) {
    const screen::Model model({.width = 64, .height = 48, .shapeX = -30, .shapeY = -30});
    // A picture that takes, at every pixel, the first colour allowed, with
    // each frame line step lit where it may be green.
    Image picture{64, 48, std::vector<Rgb>(64 * 48)};
    const auto set = [&](int x, int row, Rgb c) { picture.pixels[static_cast<std::size_t>(47 - row) * 64 + x] = c; };
    for (int row = 0; row < 48; ++row) {
        for (int x = 0; x < 64; ++x) {
            set(x, row, (model.allowed(x, row) & kRed) != 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 0});
        }
    }
    EXPECT_EQ(model.mismatches(picture), "");
    set(32 - 30 + 40, 24 - 30 + 25, Rgb{0, 255, 0});
    EXPECT_EQ(model.mismatches(picture),
              "1 pixel fault(s) in the 64 x 48 window (view 0, 0, 0 deg; marker -30, -30, 0 deg), first 1:\n"
              "  pixel (42, GL row 19 = window row 28): expected red, observed (0, 255, 0) green");
}

}  // namespace
