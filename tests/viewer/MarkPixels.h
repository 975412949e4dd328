// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "shapes/Drawable.h"

// A test drawable in the viewer's world units (one per pixel) that marks
// pixels whose place the geometry gives exactly: the pixel at the origin in
// blue, or the outermost rows and columns of a window of the given size,
// the top row blue, the bottom row yellow and the columns between them
// blue, so that a row conversion turned upside down shows; or, as dots,
// single blue pixels with black around them: the window's four corners,
// the middles of its four edges and the pixel at its centre. Each mark is
// inset a quarter pixel from the pixel's edges: it covers that pixel's
// centre alone, and a projection off by half a pixel lights nothing.
class MarkPixels : public Drawable {
public:
    enum class What { originSquare, border, dots };
    MarkPixels(What what, int width, int height) : what(what), width(width), height(height) {}
    void draw() override;

    // Where the dots are, in window pixels, rows top-down.
    struct Dot {
        int x;
        int y;
        const char* where;
    };
    static std::vector<Dot> dots(int width, int height);

private:
    What what;
    int width;
    int height;
};
