// SPDX-License-Identifier: MIT
#include "app/Callbacks.h"

#include <GL/freeglut.h>

#include <cctype>

#include "app/FrameClock.h"
#include "viewer/SceneViewer.h"

namespace {

// Read before main; the toolkit resets its clock at glutInit, which is why
// the first interval can be anything (frameInterval keeps it defined).
int lastTime = glutGet(GLUT_ELAPSED_TIME);

// Folding both press and release gives the viewer one key for both cases: pressed as 'A' with
// Shift held and released as 'a' without it, both calls pass 'a'. The unsigned parameter keeps the
// argument within the range std::tolower is defined for.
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
    // The interval must be taken before lastTime is overwritten, and the same reading serves both
    // lines, so no time is lost or counted twice: readings of 1000, 1016 and 1040 give 0.016 s and
    // 0.024 s.
    SceneViewer::instance().update(frameInterval(now, lastTime));
    lastTime = now;
}

}  // namespace

void registerCallbacks() {
    glutDisplayFunc(displayCallback);
    glutReshapeFunc(reshapeCallback);
    glutKeyboardFunc(keyDownCallback);
    glutKeyboardUpFunc(keyUpCallback);
    glutMouseFunc(mouseCallback);
    glutMotionFunc(motionCallback);
    glutIdleFunc(idleCallback);
}
