// SPDX-License-Identifier: MIT
// The web page's floor: Tavrin's page, toolkit set-up and idle redisplay,
// with a frame that only clears. Its size and start-up are what any page
// built this way costs.

#include <GL/glut.h>

#include "app/Window.h"
#include "viewer/SceneViewer.h"

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glutMainLoop();
    return 0;
}
