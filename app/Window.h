// SPDX-License-Identifier: MIT
#pragma once

#include <GL/freeglut.h>

#include "app/WindowSize.h"

// The window every Tavrin program opens: RGB, double-buffered so that a
// frame is shown only once it is whole, with a depth buffer for the rule
// that the marker stays over the frame.
constexpr unsigned int DISPLAY_MODE = GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH;
constexpr const char* WINDOW_TITLE = "Tavrin";
