// SPDX-License-Identifier: MIT
#pragma once

#include "shapes/Drawable.h"

class SceneViewer;

// A test drawable in the viewer's world units (one per pixel) that marks
// pixels whose place the geometry gives exactly: the world unit square at
// the origin in blue, or the window's outermost rows and columns for the
// viewer's current size, the top row blue, the bottom row yellow and the
// columns between them blue, so that a row conversion turned upside down
// shows.
class MarkPixels : public Drawable {
public:
    enum class What { originSquare, border };
    MarkPixels(const SceneViewer& viewer, What what) : viewer(viewer), what(what) {}
    void draw() override;

private:
    const SceneViewer& viewer;
    What what;
};
