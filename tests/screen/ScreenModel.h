// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
// precision GL guarantees) of the polygon's outline; where the outline is
// concave, the fill past it (see ConcaveFill); where a frame line may light
// it (see Lines), a fragment past each end included. Where the polygon
// covers a frame line the polygon wins (depth test, drawn first), so its
// inside is red and nothing else. Along each frame line, away from its
// ends, one of the pixels it may light must be lit, and under GL's rules
// only one: a line one pixel wide lights one fragment per column (x-major)
// or row (y-major).
namespace screen {

// How the GL rasteriser draws a line. GL's rule is the diamond-exit rule,
// and it lets an implementation light, instead of each fragment the rule
// gives, one a unit from it: its centre up to 1.5 pixels from the line on
// the minor axis, either side of a line on a pixel boundary. llvmpipe
// follows the rule itself on vertices snapped to 1/256 pixel, a line on a
// boundary lighting the same side as every other such line; that tighter
// rule is its own, not GL's, and holds for llvmpipe alone. ANGLE on Vulkan
// (Chromium's WebGL on SwiftShader) keeps to neither: it draws a line as a
// rectangle one pixel wide, which at a step may light two pixels across.
enum class Lines : std::uint8_t { diamondExit, withinAUnit, rectangle };
// How the fill of a concave polygon goes past its outline. GL promises only
// that it stays inside the convex hull of the vertices. Mesa draws the
// polygon as the fan from its first vertex, and so does the page, which
// hands WebGL that fan: there the fill is exact, the fan's triangles that
// are wound against the outline filling notches the outline leaves out.
enum class ConcaveFill : std::uint8_t { fanFromFirstVertex, withinHull };

struct Rules {
    Lines lines;
    ConcaveFill concave;
};
// The rules for a GL that names itself so (GL_RENDERER, or what WebGL
// reports): llvmpipe itself is held to its exact rules (Firefox names it
// "llvmpipe, or similar"), ANGLE on Vulkan to its rectangles, every other
// GL, zink on llvmpipe's Vulkan sibling among them, to GL's.
Rules rulesFor(const std::string& renderer);
// The rules of the GL this process draws with: its current context's, or
// else that of a context made for the question on the X display named
// (null: $DISPLAY), with this process's driver settings, which the program
// under test inherits. Asked once: the first call decides for the process.
Rules rasteriserRules(const char* display = nullptr);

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
    // Unset: those of the GL this process draws with, asked when a model
    // is made.
    std::optional<Rules> rules = std::nullopt;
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
    // Of each step, the pixels that no other frame line may light: of these
    // at most one may be green.
    std::vector<std::vector<Pixel>> own;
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
