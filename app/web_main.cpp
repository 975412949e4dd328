// SPDX-License-Identifier: MIT
// Entry point of the web page: the same set-up, callbacks and frame clock
// (app/Callbacks) as main.cpp, on the page's toolkit (Emscripten's GLUT,
// with web/glut.js for what a browser does differently). glutMainLoop hands
// the frame to the browser and returns to it; the viewer lives on between
// its callbacks.

#include <GL/glut.h>

#include <cstdio>

#include "app/Callbacks.h"
#include "app/Window.h"
#include "viewer/SceneViewer.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);

    registerCallbacks();

    if (SceneViewer::instance().init(INITIAL_WIDTH, INITIAL_HEIGHT)) {
        SceneViewer::instance().buildScene();
        glutMainLoop();
    } else {
        std::puts("Error initializing OpenGL");
        std::fflush(stdout);
    }
    return 0;
}
