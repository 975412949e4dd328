// SPDX-License-Identifier: MIT
#pragma once

#include "app/WindowSize.h"

// Where a program watching Tavrin from outside looks: window pixels in the
// toolkit's and the X server's counting, rows top-down.
namespace screen {

struct WindowPixel {
    int x;
    int y;
};

// World point (x, y), one unit per pixel, with everything at rest in the
// window Tavrin opens: the origin is the pixel at the integer centre,
// column width / 2 and GL row height / 2.
constexpr WindowPixel atRest(int worldX, int worldY) {
    return {INITIAL_WIDTH / 2 + worldX, INITIAL_HEIGHT - 1 - (INITIAL_HEIGHT / 2 + worldY)};
}

// Well inside the polygon at rest: local (40, 25), GL row 325. Red in the
// first frame, and where a click reads the marker's colour.
constexpr WindowPixel kInsidePolygonAtRest = atRest(40, 25);
static_assert(kInsidePolygonAtRest.x == 675 && kInsidePolygonAtRest.y == 274);

}  // namespace screen
