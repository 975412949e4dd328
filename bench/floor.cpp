// SPDX-License-Identifier: MIT
// The floor for Tavrin's benchmarks: the same window (size, title, display
// mode) and the same continuous idle redisplay, but a frame only clears and
// swaps. Whatever Tavrin costs above this is its own work.

#include <GL/freeglut.h>

#include "app/Window.h"

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    // Grey, not black, so that its first frame can be told from an empty window.
    glClearColor(0.25f, 0.25f, 0.25f, 0.0f);
    glutMainLoop();
    return 0;
}
