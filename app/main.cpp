// SPDX-License-Identifier: MIT
// Entry point: toolkit and window set-up, the console's descriptors, the
// callbacks (app/Callbacks) and the exit status.

#include <GL/freeglut.h>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>

#include <cstdio>
#else
#include <unistd.h>

#include <cerrno>
#endif

#include <iostream>

#include "app/Callbacks.h"
#include "app/Window.h"
#ifndef _WIN32
#include "app/WindowClass.h"
#endif
#include "viewer/SceneViewer.h"

namespace {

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

    registerCallbacks();

    if (SceneViewer::instance().init(INITIAL_WIDTH, INITIAL_HEIGHT)) {
        SceneViewer::instance().buildScene();
        glutMainLoop();
        return SceneViewer::instance().exitStatus();
    } else {
        std::cout << "Error initializing OpenGL" << std::endl;
    }
    return 0;
}
