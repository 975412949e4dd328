// SPDX-License-Identifier: MIT
#pragma once

#include "shapes/Drawable.h"

// A test drawable in the viewer's world units (one per pixel) that marks
// pixels whose place the geometry gives exactly: the pixel at the origin in
// blue, or the outermost rows and columns of a window of the given size,
// the top row blue, the bottom row yellow and the columns between them
// blue, so that a row conversion turned upside down shows. Each mark is
// inset a quarter pixel from the pixel's edges: it covers that pixel's
// centre alone, and a projection off by half a pixel lights nothing.
class MarkPixels : public Drawable {
public:
    enum class What { originSquare, border };
    MarkPixels(What what, int width, int height) : what(what), width(width), height(height) {}
    void draw() override;

private:
    What what;
    int width;
    int height;
};
