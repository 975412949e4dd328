// SPDX-License-Identifier: MIT
#pragma once

#include <GL/freeglut.h>

// The window every Tavrin program opens: RGB, double-buffered so that a
// frame is shown only once it is whole, with a depth buffer for the rule
// that the marker stays over the frame.
constexpr unsigned int DISPLAY_MODE = GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH;
constexpr const char* WINDOW_TITLE = "Tavrin";

// Its size in pixels until the first reshape arrives.
constexpr int INITIAL_WIDTH = 1270;
constexpr int INITIAL_HEIGHT = 600;
