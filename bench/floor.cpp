// SPDX-License-Identifier: MIT
// The floor for Tavrin's benchmarks: the same window (size, title, display
// mode) and the same continuous idle redisplay, but a frame only clears and
// swaps. Whatever Tavrin costs above this is its own work.

#include <GL/freeglut.h>

#include "bench/FloorWindow.h"

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char** argv) {
    openFloorWindow(&argc, argv);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    // Grey, not black, so that its first frame can be told from an empty window.
    glClearColor(0.25f, 0.25f, 0.25f, 0.0f);
    glutMainLoop();
    return 0;
}
