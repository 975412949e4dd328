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

#include <cstring>
#include <iostream>
#include <regex>
#include <string>

#include "app/Callbacks.h"
#include "app/Window.h"
#ifdef _WIN32
#include "app/Latin1Keys.h"
#else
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

// The toolkit reads -geometry before the program can give the window's
// size, and counts a negative offset from a size it never set: "-0-0" put
// the window anywhere. The size part of -geometry is ignored (the window
// is always 1270 x 600), so the -geometry it will read, the last, is
// given Tavrin's own size in place of any, kept in `completed`; one that
// is no geometry is left for the toolkit to ignore.
void completeGeometry(int argc, char** argv, std::string& completed) {
    int at = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            ++i;
        } else if (std::strcmp(argv[i], "-geometry") == 0) {
            at = ++i;
        }
    }
    if (at == 0) {
        return;
    }
    // X's [=][W][xH][{+-}X[{+-}Y]]
    static const std::regex geometry(R"(^(=?)\d*(?:[xX]\d+)?((?:[+-][+-]?\d+){0,2})$)");
    std::cmatch part;
    if (!std::regex_match(argv[at], part, geometry)) {
        return;
    }
    completed = part.str(1) + std::to_string(INITIAL_WIDTH) + "x" + std::to_string(INITIAL_HEIGHT) + part.str(2);
    argv[at] = completed.data();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Every report line ends in "\n" alone, the same bytes as on every other
    // system; the C runtime's text mode would write "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#else
    fillClosedStandardDescriptors();
#endif
    std::string geometry;
    completeGeometry(argc, argv, geometry);
    glutInit(&argc, argv);
    // A close from the window manager returns from the main loop, so that
    // the status can say whether the report got through; returning from
    // main destroys the viewer as exit() does on 'q'.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(DISPLAY_MODE);
    glutCreateWindow(WINDOW_TITLE);
#ifdef _WIN32
    dropKeysOutsideLatin1();
#else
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
