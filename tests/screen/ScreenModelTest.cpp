// SPDX-License-Identifier: MIT
// The screen model itself: a model that allowed too much would let every
// whole-window comparison pass, so its slack is pinned here.

#include <gtest/gtest.h>

#include "tests/screen/ScreenModel.h"

namespace {

using screen::kBlack;
using screen::kGreen;
using screen::kRed;

constexpr screen::Rules kLlvmpipe{screen::Lines::diamondExit, screen::ConcaveFill::fanFromFirstVertex};
constexpr screen::Rules kGL{screen::Lines::withinAUnit, screen::ConcaveFill::withinHull};
constexpr screen::Rules kRectangles{screen::Lines::rectangle, screen::ConcaveFill::withinHull};

// A picture the model allows: at every pixel the first colour it may show,
// red or else black; with `lit`, each step along the frame lines lit at
// its first pixel that may be green.
Image pictureOf(const screen::Model& model, bool lit) {
    const int w = model.state().width;
    const int h = model.state().height;
    Image picture{w, h, std::vector<Rgb>(static_cast<std::size_t>(w) * h)};
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            picture.pixels[static_cast<std::size_t>(h - 1 - row) * w + x] =
                (model.allowed(x, row) & kRed) != 0 ? colour::red : colour::black;
        }
    }
    for (const auto& step : model.lineSteps()) {
        for (const screen::Pixel& p : step) {
            if (lit && (model.allowed(p.x, p.row) & kGreen) != 0) {
                picture.pixels[static_cast<std::size_t>(h - 1 - p.row) * w + p.x] = colour::green;
                break;
            }
        }
    }
    return picture;
}

void set(Image& picture, int x, int row, Rgb c) {
    picture.pixels[static_cast<std::size_t>(picture.height - 1 - row) * picture.width + x] = c;
}

TEST(ScreenModel, TheRulesFollowTheRendererGLNames) {
    const auto named = [](screen::Rules r) {
        return std::string(r.lines == screen::Lines::diamondExit   ? "diamond-exit lines"
                           : r.lines == screen::Lines::rectangle ? "rectangles"
                                                                 : "lines within a unit") +
               (r.concave == screen::ConcaveFill::fanFromFirstVertex ? ", the fan's fill" : ", fill within the hull");
    };
    const std::string exact = "diamond-exit lines, the fan's fill";
    const std::string gl = "lines within a unit, fill within the hull";
    const std::pair<const char*, std::string> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", exact},
        {"llvmpipe, or similar", exact},
        {"softpipe", gl},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", gl},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
         "rectangles, fill within the hull"},
        {"ANGLE (Intel, Intel(R) UHD Graphics 620 Direct3D11 vs_5_0 ps_5_0, D3D11)", gl},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", gl},
        {"", gl},
    };
    for (const auto& [renderer, rules] : cases) {
        EXPECT_EQ(named(screen::rulesFor(renderer)), rules) << "GL_RENDERER \"" << renderer << "\"";
    }
}

// At rest the polygon's vertices lie on pixel corners and pixel centres on
// the half-integers.
// Area (shoelace): (-800 + 4000 + 2500 - 500 - 100) / 2 = 2550.
// Centres on the outline: edge d = g (u, v), u and v coprime, passes a
// centre at every odd multiple of d / 2g when u and v are both odd: (90,
// 10), (-50, 30) and (-30, -70) ten each, (0, 50) and (-10, -20) none; 30
// in all. No other centre is within 1/16 of it (the nearest lie 10 / |d|
// or 1/2 away).
// Centres strictly inside: Pick on the integer lattice and on the lattice
// x = y (mod 2) of the doubled polygon, whose difference is the centres,
// gives A - (centres on the outline) / 2 = 2550 - 15 = 2535.
// Red or black, under llvmpipe's rules: those 30, the notch the fan from
// (10, 10) fills past the reflex vertex (20, 30), triangle (10, 10), (50,
// 100), (20, 30) of area 50, which holds 50 - 10 / 2 = 45 centres (the same
// rule), and the 10 centres outside it within 1/16 of its side (40, 90),
// off it by 5 / |(40, 90)| = 0.051: 85. Under GL's, the fill may also take
// the hull's other pocket, (100, 20), (50, 50), (50, 100), of area 1250:
// its 1250 - 10 / 2 = 1245 centres, and the 10 outside it within 1/16 of
// its chord (-50, 80), off it by 0.5 / |(5, 8)| = 0.053: 1340.
// The frame's lines lie on pixel boundaries. Under llvmpipe's rules each
// may light either side (the same side for all, checked apart), a fragment
// past each end included: 2 x 602 + 2 x 602 + 2 x 402 + 2 x 402 pixels,
// less the 4 x 4 at the corners counted twice: 4000. Under GL's, a unit
// further either way and past each end: 4 x 604 twice, 4 x 404 twice, less
// 4 x 16: 8000.
// One step along each edge per pixel, clear of 1.5 pixels at each corner
// (2.5 under GL's bound): centres 436.5 to 1033.5 across, 101.5 to 498.5
// up, twice; 437.5 to 1032.5 and 102.5 to 497.5.
TEST(ScreenModel, AtRestItsSlackIsExactlyTheEdgesAndTheLines) {
    struct Case {
        int x;
        int row;
        std::uint8_t may;
        const char* why;
    };
    struct Rules {
        screen::Rules rules;
        long redOnly;
        long redOrBlack;
        long lineOrBlack;
        std::size_t steps;
        std::vector<Case> cases;
    };
    const Rules table[] = {
        {kLlvmpipe,
         2535,
         85,
         4000,
         2 * 598 + 2 * 398,
         {
             {675, 325, kRed, "inside the polygon, local (40, 25)"},
             {645, 305, kBlack, "below the first vertex"},
             {635, 200, kBlack, "inside the frame, off the polygon"},
             {695, 360, kBlack, "in the pocket right of (50, 50), local (60.5, 60.5)"},
             {735, 99, kGreen | kBlack, "the bottom edge may light row 99"},
             {735, 100, kGreen | kBlack, "or row 100"},
             {735, 98, kBlack, "but nothing further"},
             {735, 101, kBlack, "on either side"},
             {1034, 300, kGreen | kBlack, "the right edge may light column 1034"},
             {1036, 300, kBlack, "not column 1036"},
         }},
        {kGL,
         2535,
         1340,
         8000,
         2 * 596 + 2 * 396,
         {
             {675, 325, kRed, "inside the polygon, local (40, 25)"},
             {645, 305, kBlack, "below the first vertex"},
             {695, 360, kRed | kBlack, "in the pocket right of (50, 50), local (60.5, 60.5)"},
             {715, 360, kBlack, "past the hull's chord, local (80.5, 60.5)"},
             {735, 98, kGreen | kBlack, "the bottom edge may light row 98"},
             {735, 101, kGreen | kBlack, "or row 101"},
             {735, 97, kBlack, "but nothing further"},
             {735, 102, kBlack, "on either side"},
             {1036, 300, kGreen | kBlack, "the right edge may light column 1036"},
             {1037, 300, kBlack, "not column 1037"},
         }},
    };
    for (const Rules& r : table) {
        const screen::Model model({.width = 1270, .height = 600, .rules = r.rules});
        long redOnly = 0;
        long redOrBlack = 0;
        long lineOrBlack = 0;
        for (int row = 0; row < 600; ++row) {
            for (int x = 0; x < 1270; ++x) {
                const std::uint8_t may = model.allowed(x, row);
                redOnly += may == kRed;
                redOrBlack += may == (kRed | kBlack);
                lineOrBlack += may == (kGreen | kBlack);
            }
        }
        const char* mode = r.rules.lines == screen::Lines::diamondExit ? "llvmpipe's rules" : "GL's rules";
        EXPECT_EQ(redOnly, r.redOnly) << mode;
        EXPECT_EQ(redOrBlack, r.redOrBlack) << mode;
        EXPECT_EQ(lineOrBlack, r.lineOrBlack) << mode;
        EXPECT_EQ(model.lineSteps().size(), r.steps) << mode;
        for (const Case& c : r.cases) {
            EXPECT_EQ(screen::describe(model.allowed(c.x, c.row)), screen::describe(c.may))
                << mode << ", pixel (" << c.x << ", " << c.row << "): " << c.why;
        }
        EXPECT_EQ(model.mismatches(pictureOf(model, true)), "") << mode << ": a picture of the model";
    }
}

// A 64 x 48 window with the frame's left edge down column 32 and part of
// the polygon left of it.
class ScreenModelSmallWindow : public ::testing::Test {
protected:
    const screen::Model model{
        {.width = 64, .height = 48, .viewX = 200, .shapeX = -230, .shapeY = -30, .rules = kLlvmpipe}};
};

TEST_F(ScreenModelSmallWindow, APictureOfTheModelMatches) {
    ASSERT_GT(model.lineSteps().size(), 40u) << "the frame's left edge should cross the window";
    EXPECT_EQ(model.mismatches(pictureOf(model, true)), "");
}

TEST_F(ScreenModelSmallWindow, OneWrongPixelIsNamed) {
    Image picture = pictureOf(model, true);
    set(picture, 42, 19, colour::green);  // local (40, 25) of the polygon
    EXPECT_EQ(model.mismatches(picture),
              "1 pixel fault(s) in the 64 x 48 window (view 200, 0, 0 deg; marker -230, -30, 0 deg), first 1:\n"
              "  pixel (42, GL row 19 = window row 28): expected red, observed (0, 255, 0) green");
}

TEST_F(ScreenModelSmallWindow, AMissingFrameLineFails) {
    const std::string why = model.mismatches(pictureOf(model, false), 1);
    EXPECT_NE(why.find("frame line not drawn across"), std::string::npos) << why;
}

TEST_F(ScreenModelSmallWindow, AnAllBlackPictureFails) {
    const Image picture{64, 48, std::vector<Rgb>(64 * 48)};
    const std::string why = model.mismatches(picture, 1);
    EXPECT_NE(why.find("expected red, observed (0, 0, 0) black"), std::string::npos) << why;
}

// In a 640 x 480 window at rest the frame's bottom and top edges lie on
// the boundaries under GL rows 40 and 440, its left edge left of column
// 120. A line one pixel wide lights one of them per column (row), under
// GL's rules and llvmpipe's. llvmpipe's picks one side for every such line, so one line
// lit a unit off shows against the others; GL lets each line take either
// side, and a unit more. A rectangle one pixel wide on a boundary has the
// centres on both sides on its edges: it may light both, and nothing past.
TEST(ScreenModel, LinesOnPixelBoundariesLightOnePixelAcross) {
    struct Case {
        screen::Rules rules;
        std::vector<int> bottomRows;
        std::vector<int> topRows;
        std::vector<int> leftColumns;
        const char* fault;  // "" for none
        double viewX = 0;   // 0.25: the left edge a quarter pixel right of the boundary
    };
    const Case cases[] = {
        {kLlvmpipe, {39}, {439}, {119}, ""},
        {kLlvmpipe, {40}, {440}, {120}, ""},
        {kLlvmpipe, {39}, {440}, {119},
         "frame lines on pixel boundaries lit different sides: the line at GL row 40 lit the row below, the line at "
         "GL row 440 lit the row above"},
        {kLlvmpipe, {40}, {439}, {119},
         "frame lines on pixel boundaries lit different sides: the line at GL row 40 lit the row above, the line at "
         "GL row 440 lit the row below"},
        {kLlvmpipe, {39, 40}, {439}, {119},
         "frame line 2 pixels wide at one step: pixel (121, GL row 39 = window row 440) observed (0, 255, 0) green; "
         "pixel (121, GL row 40 = window row 439) observed (0, 255, 0) green;"},
        {kLlvmpipe, {39}, {439}, {119, 120}, "frame line 2 pixels wide at one step: pixel (119, GL row 41"},
        {kGL, {39}, {440}, {120}, ""},
        {kGL, {38}, {441}, {118}, ""},
        {kGL, {38, 39}, {440}, {120}, "frame line 2 pixels wide at one step: pixel (122, GL row 38"},
        {kGL, {37}, {440}, {120}, "expected black, observed (0, 255, 0) green"},
        {kRectangles, {39, 40}, {439, 440}, {119, 120}, ""},
        {kRectangles, {38}, {440}, {120}, "expected black, observed (0, 255, 0) green"},
        {kRectangles, {39}, {440}, {120}, "", 0.25},
        {kRectangles, {39}, {440}, {119, 120}, "pixel (119, GL row 40 = window row 439): expected black", 0.25},
    };
    for (const Case& c : cases) {
        const screen::Model model({.width = 640, .height = 480, .viewX = c.viewX, .rules = c.rules});
        Image picture = pictureOf(model, false);
        for (int x = 120; x < 640; ++x) {
            for (const int row : c.bottomRows) {
                set(picture, x, row, colour::green);
            }
            for (const int row : c.topRows) {
                set(picture, x, row, colour::green);
            }
        }
        for (int row = 40; row < 440; ++row) {
            for (const int x : c.leftColumns) {
                set(picture, x, row, colour::green);
            }
        }
        const std::string why = model.mismatches(picture, 1);
        const char* mode = c.rules.lines == screen::Lines::diamondExit ? "llvmpipe's rules"
                           : c.rules.lines == screen::Lines::rectangle ? "rectangles"
                                                                       : "GL's rules";
        if (*c.fault == '\0') {
            EXPECT_EQ(why, "") << mode << ", rows " << c.bottomRows[0] << " and " << c.topRows[0];
        } else {
            EXPECT_NE(why.find(c.fault), std::string::npos)
                << mode << ": expected the fault \"" << c.fault << "\", the model says: \"" << why << "\"";
        }
    }
}

}  // namespace
