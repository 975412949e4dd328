// SPDX-License-Identifier: MIT
// Entry point: toolkit and window set-up, the callbacks and the frame clock.
// Every callback is a one-line forwarder to the viewer.

#include <GL/freeglut.h>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>

#include <cstdio>
#else
#include <unistd.h>

#include <cerrno>
#endif

#include <cctype>
#include <iostream>

#include "app/FrameClock.h"
#include "app/Window.h"
#ifndef _WIN32
#include "app/WindowClass.h"
#endif
#include "viewer/SceneViewer.h"

namespace {

// Read before main; the toolkit resets its clock at glutInit, which is why
// the first interval can be anything (frameInterval keeps it defined).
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

#ifndef _WIN32
// A closed standard descriptor would be the next one opened, the X
// connection's, and the report would be written into it: each closed one
// gets /dev/null, so that the program runs as with that stream discarded.
void fillClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor, so this one: those below it are open.
            open("/dev/null", O_RDWR);
        }
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Every report line ends in "\n" alone, the same bytes as on every other
    // system; the C runtime's text mode would write "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#else
    fillClosedStandardDescriptors();
#endif
    glutInit(&argc, argv);
    // A close from the window manager returns from the main loop, so that
    // the status can say whether the report got through; returning from
    // main destroys the viewer as exit() does on 'q'.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
#ifndef _WIN32
    setWindowClass();
#endif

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
        return SceneViewer::instance().exitStatus();
    } else {
        std::cout << "Error initializing OpenGL" << std::endl;
    }
    return 0;
}
