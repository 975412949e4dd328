#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/ScreenModel.h"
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

// The viewer's state as the screen model reads it.
screen::State stateOf(const SceneViewer& viewer);

// Reads the whole window back and compares it with the screen model for the
// viewer's state; the failure lists the first faults.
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
