#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/Image.h"
#include "viewer/SceneViewer.h"

// The real window and GL context that every in-process test draws into: one
// per test process, created by the test main on the virtual display.
namespace rig {

void createWindow(int* argc, char** argv);

// Resizes the real window and waits until the toolkit reports the new size.
void resizeWindow(int width, int height);

// The rig window's pixels as the X server holds them, rows top-down.
Image captureWindow();

// One pixel of the current read buffer, column from the left and row from
// the bottom, as GL counts them.
Rgb readPixel(int x, int row);

// A pixel of the colour expected; the failure names position, expected and
// observed colour and the reason.
::testing::AssertionResult pixelIs(int x, int row, Rgb expected, const std::string& why);

// Some pixel within +-1 in each axis has the colour: lines rasterise to
// either side of a pixel boundary.
::testing::AssertionResult lineNear(int x, int row, Rgb expected, const std::string& why);

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

struct Pixel {
    int x;
    int row;
};

// Where a world point is drawn for the viewer's current view: the screen
// centre by the viewer's integer maths, plus the view translation, plus the
// point turned by the view angle.
Pixel worldToPixel(const SceneViewer& viewer, double wx, double wy);

// Where a point local to the marker's pose is drawn.
Pixel markerToPixel(const SceneViewer& viewer, double lx, double ly);

// Points well inside the marker polygon, away from its concave vertices,
// and points on the reference frame's four edges, in their own coordinates.
struct Point {
    double x;
    double y;
};
extern const std::vector<Point> kPolygonInside;
extern const std::vector<Point> kFrameEdge;
extern const std::vector<Point> kBackground;

// Checks the whole scene as the viewer's state says it must look.
::testing::AssertionResult sceneMatches(const SceneViewer& viewer);

}  // namespace rig

// A fresh viewer per test on the shared window, its console captured.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Draws the current scene without swapping; reads then see it.
    void drawFrame() { viewer.drawScene(); }

    // Console output since the last call.
    std::string takeConsole();

    std::ostringstream console;
    SceneViewer viewer{console};
};
