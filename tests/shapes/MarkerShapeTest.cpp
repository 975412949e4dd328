// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "shapes/MarkerShape.h"
#include "tests/viewer/GlRig.h"

namespace {

using MarkerShapeDraw = ViewerFixture;

// With the marker over its own frame's left edge: drawn first, with the
// depth test on, the polygon keeps the line off its pixels. Drawn after
// its frame, or without the depth test, the line would show through.
TEST_F(MarkerShapeDraw, TheMarkerIsDrawnBeforeItsFrameAndCoversIt) {
    viewer.shapeX = -240;
    viewer.controlled->setPose(-240, 0, 0);
    drawFrame();
    EXPECT_TRUE(rig::showsScene({.shapeX = -240})) << "the polygon over the frame's left edge";
}

}  // namespace
