// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/Window.h"
#include "tests/screen/ScreenModel.h"
#include "tests/support/CapturedConsole.h"
#include "tools/Image.h"
#include "viewer/SceneViewer.h"

// The real window and GL context that every in-process test draws into: one
// per test process, created by the test main on the virtual display.
namespace rig {

void createWindow(int* argc, char** argv);

// Resizes the real window and waits, with a bound, until the toolkit
// reports the new size; the failure says what size the window kept.
::testing::AssertionResult resizeWindow(int width, int height);

// One pixel of the current read buffer, column from the left and row from
// the bottom, as GL counts them.
Rgb readPixel(int x, int row);

// The whole read buffer as the window shows it, rows top-down.
Image readWindow();

// A pixel of the colour expected; the failure names position, expected and
// observed colour and the reason.
::testing::AssertionResult pixelIs(int x, int row, Rgb expected, const std::string& why);

// Reads the whole window back and compares it with the screen model for
// the expected view and marker pose at the window's size (the state's own
// size is ignored); the failure lists the first faults.
::testing::AssertionResult showsScene(screen::State expected);

}  // namespace rig

// A fresh viewer per test on the shared window, its console captured.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Draws the current scene without swapping; reads then see it.
    void drawFrame() { viewer.drawScene(); }

    // Console output since the last call.
    std::string takeConsole() { return console.take(); }

    CapturedConsole console;
    SceneViewer viewer{console.file()};
};
