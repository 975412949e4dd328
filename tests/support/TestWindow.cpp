// SPDX-License-Identifier: MIT
#include "tests/support/TestWindow.h"

#include <GL/freeglut.h>

#include "app/Window.h"

namespace rig {

void openTestWindow(int* argc, char** argv, const char* title) {
    glutInit(argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(title);
    // freeglut needs some display callback before its event loop will run, so an empty one is
    // registered.
    glutDisplayFunc([] {});
}

}  // namespace rig
