// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "tools/Image.h"

// Where a probe that reads a neighbour of the pixel asked for shows: a
// pixel whose four neighbours all show other colours, or lie past the
// window's edge (read as no pixel at all). Chosen from a picture that the
// screen model has judged, so each colour is one the geometry allows there.
namespace probes {

struct Target {
    int x;  // window pixel, rows top-down
    int y;
    Rgb colour;
    std::string where;
};

// The pixels of the picture unlike all four of their neighbours: every one
// on the window's outermost rows and columns, and of each colour up to
// `spread` more, evenly chosen in reading order. Each is named for a
// failure message.
std::vector<Target> unlikeTheirNeighbours(const Image& picture, int spread = 8);

// The view angle, in degrees, at which the scene has such pixels of every
// kind: on the frame's lines, where a line leaves the window by its top
// row, and at the polygon's sharpest tip.
constexpr float kTurnedView = 40;
// "" when the targets hold every kind, else what they lack.
std::string lacking(const std::vector<Target>& targets);

}  // namespace probes
