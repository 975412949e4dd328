// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/Image.h"
#include "tools/WindowPixel.h"

// What every pixel of the window must show for a viewer state, worked out
// from the scene's geometry alone, with its own arithmetic: a test oracle
// that shares no code with the viewer.
//
// A pixel must be red, green or black, or may be one of several where the
// GL implementation decides: its centre within 1/16 pixel (the subpixel
// precision GL guarantees) of the polygon's outline; near a concave vertex,
// where GL's split of the outline into a fan from the first vertex may fill
// a notch the outline leaves out; where a frame line may light it, by the
// diamond-exit rule, a fragment past each end included. A frame line on a
// pixel boundary may light either side, but every such line the same side.
// Where the polygon covers a frame line the polygon wins (depth test, drawn
// first), so its inside is red and nothing else. Along each frame line,
// away from its ends, one of the pixels it may light must be lit.
namespace screen {

// How the GL rasteriser draws lines: llvmpipe follows GL's diamond-exit
// rule on vertices snapped to 1/256 pixel; softpipe starts from truncated
// ends, which keeps to GL's bound of a unit either way of the rule.
enum class Lines : std::uint8_t { diamondExit, withinAUnit };
// The rule of the driver this process and its children use (GALLIUM_DRIVER).
Lines rasteriserLines();

// The viewer's state that decides the picture: window size in pixels, view
// offset (world units) and angle, marker pose, angles in degrees.
struct State {
    int width = 0;
    int height = 0;
    double viewX = 0;
    double viewY = 0;
    double viewAngle = 0;
    double shapeX = 0;
    double shapeY = 0;
    double shapeAngle = 0;
    Lines lines = rasteriserLines();
};

enum Allowed : std::uint8_t { kBlack = 1, kRed = 2, kGreen = 4 };

// A pixel in GL's counting: column from the left, row from the bottom.
struct Pixel {
    int x;
    int row;
};

class Model {
public:
    explicit Model(const State& state);

    const State& state() const { return s; }
    // Bit set of the colours the pixel may show.
    std::uint8_t allowed(int x, int row) const { return cells[index(x, row)]; }
    // Across a frame line at one step along it: at least one must be green,
    // or red where the polygon may cover it.
    const std::vector<std::vector<Pixel>>& lineSteps() const { return steps; }

    // Compares a whole window: "" when it matches, otherwise the number of
    // faults and the first `shown` of them, each with its position (GL row
    // and window row), what it may be and what it is.
    std::string mismatches(const std::function<Rgb(int x, int row)>& observed, int shown = 8) const;
    // The same for an X server capture, rows top-down.
    std::string mismatches(const Image& window, int shown = 8) const;

private:
    std::size_t index(int x, int row) const { return static_cast<std::size_t>(row) * s.width + x; }

    State s;
    std::vector<std::uint8_t> cells;
    std::vector<std::vector<Pixel>> steps;
    // The steps of each line that lies exactly on a pixel boundary, each
    // step the pixel below or left of it and the one above or right.
    struct Tie {
        bool xMajor;
        int boundary;
        std::vector<std::vector<Pixel>> steps;
    };
    std::vector<Tie> ties;
};

std::string describe(std::uint8_t allowed);

// Where the geometry puts the scene's vertices for a state, in GL's window
// coordinates (x from the left, y from the bottom, in pixels): the marker's
// five in their order, then the frame's four corners.
struct Vertex {
    std::string name;
    double x;
    double y;
};
std::vector<Vertex> vertices(const State& state);

}  // namespace screen
