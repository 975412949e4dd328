// SPDX-License-Identifier: MIT
// Entry point of the web page: the same set-up, callbacks and frame clock as
// main.cpp, on the page's toolkit (Emscripten's GLUT, with web/glut.js for
// what a browser does differently). glutMainLoop hands the frame to the
// browser and returns to it; the viewer lives on between its callbacks.

#include <GL/glut.h>

#include <cctype>
#include <iostream>

#include "app/FrameClock.h"
#include "app/Window.h"
#include "viewer/SceneViewer.h"

namespace {

int lastTime = glutGet(GLUT_ELAPSED_TIME);

char foldKey(unsigned char key) { return static_cast<char>(std::tolower(key)); }

void displayCallback() { SceneViewer::instance().render(); }
void reshapeCallback(int width, int height) { SceneViewer::instance().reshape(width, height); }
void keyDownCallback(unsigned char key, int, int) { SceneViewer::instance().onKey(foldKey(key), true); }
void keyUpCallback(unsigned char key, int, int) { SceneViewer::instance().onKey(foldKey(key), false); }
void mouseCallback(int button, int state, int x, int y) {
    SceneViewer::instance().onMouseButton(button, state, x, y);
}
void motionCallback(int x, int y) { SceneViewer::instance().onMouseMotion(x, y); }

void idleCallback() {
    const int now = glutGet(GLUT_ELAPSED_TIME);
    SceneViewer::instance().update(frameInterval(now, lastTime));
    lastTime = now;
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);

    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutKeyboardFunc(keyDownCallback);
    glutKeyboardUpFunc(keyUpCallback);
    glutMouseFunc(mouseCallback);
    glutMotionFunc(motionCallback);
    glutIdleFunc(idleCallback);

    if (SceneViewer::instance().init(INITIAL_WIDTH, INITIAL_HEIGHT)) {
        SceneViewer::instance().buildScene();
        glutMainLoop();
    } else {
        std::cout << "Error initializing OpenGL" << std::endl;
    }
    return 0;
}
