// SPDX-License-Identifier: MIT
#pragma once

#include <GL/freeglut.h>

#include "app/Window.h"

// The floors' window, opened as Tavrin opens its own: the same size, title
// and display mode, and a close from the window manager through exit().
inline void openFloorWindow(int* argc, char** argv) {
    glutInit(argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
}
