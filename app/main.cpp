// SPDX-License-Identifier: MIT
// Entry point: toolkit and window set-up, the console's descriptors, the
// callbacks (app/Callbacks) and the exit status.

#include <GL/freeglut.h>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdio>
#include <cstring>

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

// The offsets of an X geometry, [=][W][xH][{+-}X[{+-}Y]], from where its
// size ends; null for what is no geometry.
const char* geometryOffsets(const char* geometry) {
    const auto digits = [](const char*& p) {
        const char* first = p;
        while (*p >= '0' && *p <= '9') {
            ++p;
        }
        return p != first;
    };
    const char* p = geometry;
    if (*p == '=') {
        ++p;
    }
    digits(p);
    if ((*p == 'x' || *p == 'X') && !digits(++p)) {
        return nullptr;
    }
    const char* offsets = p;
    for (int n = 0; n < 2 && (*p == '+' || *p == '-'); ++n) {
        ++p;
        if (*p == '+' || *p == '-') {
            ++p;
        }
        if (!digits(p)) {
            return nullptr;
        }
    }
    return *p == '\0' ? offsets : nullptr;
}

// The toolkit reads -geometry before the program can give the window's
// size, and counts a negative offset from a size it never set: "-0-0" put
// the window anywhere. The size part of -geometry is ignored (the window
// is always 1270 x 600), so the -geometry it will read, the last, is
// written again in `completed` with Tavrin's own size in place of any; one
// that is no geometry is left for the toolkit to ignore.
template <std::size_t N>
void completeGeometry(int argc, char** argv, char (&completed)[N]) {
    int at = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            ++i;
        } else if (std::strcmp(argv[i], "-geometry") == 0) {
            at = ++i;
        }
    }
    const char* offsets = at == 0 ? nullptr : geometryOffsets(argv[at]);
    if (offsets == nullptr) {
        return;
    }
    const int n = std::snprintf(completed, N, "%s%dx%d%s", argv[at][0] == '=' ? "=" : "", INITIAL_WIDTH,
                                INITIAL_HEIGHT, offsets);
    if (n > 0 && static_cast<std::size_t>(n) < N) {
        argv[at] = completed;
    }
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
    char geometry[64];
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
        std::puts("Error initializing OpenGL");
        std::fflush(stdout);
    }
    return 0;
}
