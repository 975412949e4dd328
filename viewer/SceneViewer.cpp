// SPDX-License-Identifier: MIT
#include "viewer/SceneViewer.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shapes/MarkerShape.h"

namespace {

// The toolkit counts window rows from the top, GL from the bottom.
int glRowFromWindowY(int windowY, int windowHeight) { return windowHeight - windowY - 1; }

}  // namespace

SceneViewer::SceneViewer(std::FILE* out) : console(out) {}

SceneViewer::SceneViewer() : SceneViewer(stdout) {}

SceneViewer::~SceneViewer() {
    const auto lastDrawable = scene.end();
    for (auto i = scene.begin(); i != lastDrawable;) {
        delete *i;
        i = scene.erase(i);
    }
}

SceneViewer& SceneViewer::instance() {
    static SceneViewer viewer;
    return viewer;
}

bool SceneViewer::init(const int& newWidth, const int& newHeight) {
    std::fputs("Init OpenGL", console);
    endLine();
    width = newWidth;
    height = newHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    std::fputs("Init Finished", console);
    endLine();
    return true;
}

void SceneViewer::buildScene() {
    auto* marker = new MarkerShape();
    controlled = marker;
    addDrawable(marker);
}

void SceneViewer::addDrawable(Drawable* drawable) { scene.push_back(drawable); }

void SceneViewer::drawScene() {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Integer halves: for an odd size the extra pixel goes right and up.
    const int left = -width / 2;
    const int bottom = -height / 2;
    gluOrtho2D(left, width + left, bottom, height + bottom);
    glTranslatef(viewX, viewY, 0.0f);
    glRotatef(viewAngle, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto lastDrawable = scene.end();
    for (auto i = scene.begin(); i != lastDrawable; ++i) {
        (*i)->draw();
    }
}

void SceneViewer::render() {
    drawScene();
    glutSwapBuffers();
}

void SceneViewer::reshape(const int& newWidth, const int& newHeight) {
    width = newWidth;
    height = newHeight;
    glViewport(0, 0, width, height);
}

void SceneViewer::update(float /*dt*/) { glutPostRedisplay(); }

void SceneViewer::onKey(char key, bool pressed) {
    std::fprintf(console, "KEY %c%s", key, pressed ? " down" : " up");
    endLine();
    if (!pressed) {
        return;
    }
    bool shapeMoved = true;
    switch (key) {
        case 'i': shapeY += MOVE_STEP; break;
        case 'k': shapeY -= MOVE_STEP; break;
        case 'j': shapeX -= MOVE_STEP; break;
        case 'l': shapeX += MOVE_STEP; break;
        case 'o': shapeAngle += MOVE_STEP; break;
        case 'u': shapeAngle -= MOVE_STEP; break;
        default: shapeMoved = false; break;
    }
    if (shapeMoved) {
        controlled->setPose(shapeX, shapeY, shapeAngle);
        return;
    }
    switch (key) {
        case 'e': viewY += MOVE_STEP; break;
        case 'd': viewY -= MOVE_STEP; break;
        case 's': viewX -= MOVE_STEP; break;
        case 'f': viewX += MOVE_STEP; break;
        case 'w': viewAngle += MOVE_STEP; break;
        case 'r': viewAngle -= MOVE_STEP; break;
        case 'q':
            std::fputs("Exit", console);
            endLine();
            // exit, not _exit: the viewer and its shape are destroyed on the way out.
            std::exit(exitStatus());
        default: break;
    }
}

void SceneViewer::endLine() {
    // Checked after the flush: a failed write may have been an earlier
    // piece of the line, and the stream's error stays set.
    std::fputc('\n', console);
    if ((std::fflush(console) != 0 || std::ferror(console) != 0) && !reportLost) {
        // errno still holds the failed write's reason: nothing ran since.
        const char* reason = std::strerror(errno);
        reportLost = true;
        std::fprintf(stderr, "tavrin: cannot write the report to standard output: %s\n", reason);
    }
}

int SceneViewer::exitStatus() const { return reportLost ? REPORT_LOST_STATUS : EXIT_SUCCESS; }

void SceneViewer::onMouseButton(int button, int state, int x, int y) {
    lastPointerX = x;
    lastPointerY = y;
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        probePixel(x, y);
    } else if (button == GLUT_RIGHT_BUTTON) {
        dragging = state == GLUT_DOWN ? 1 : 0;
    }
}

void SceneViewer::onMouseMotion(int x, int y) {
    const int dx = x - lastPointerX;
    const int dy = y - lastPointerY;
    lastPointerX = x;
    lastPointerY = y;
    if (dragging == 1) {
        pan(static_cast<float>(dx * PAN_SPEED * PAN_RATE), static_cast<float>(-dy * PAN_SPEED * PAN_RATE));
    }
}

void SceneViewer::pan(float dx, float dy) {
    viewX += dx;
    viewY += dy;
    // %g is a stream's default for floats: six significant digits.
    std::fprintf(console, "( %g, %g )", static_cast<double>(viewX), static_cast<double>(viewY));
    endLine();
}

void SceneViewer::probePixel(int x, int y) {
    // After a swap the back buffer is undefined (drivers may flip or hand back
    // an older frame), so draw the current scene into it before reading.
    drawScene();
    // Zeroed: a refused or out-of-framebuffer read leaves it untouched.
    std::array<GLubyte, 4> rgba{};
    glReadPixels(x, glRowFromWindowY(y, height), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::fprintf(console, " mousePos = ( %d, %d )  color = ( %d, %d, %d, %d )", x, y, rgba[0], rgba[1], rgba[2],
                 rgba[3]);
    endLine();
}
