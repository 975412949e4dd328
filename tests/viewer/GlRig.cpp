// SPDX-License-Identifier: MIT
#include "tests/viewer/GlRig.h"

#include <GL/freeglut.h>

#include <chrono>
#include <vector>

#include "tests/support/TestWindow.h"
#include "tools/Wait.h"

namespace rig {

namespace {

void pumpEvents() { glutMainLoopEvent(); }

}  // namespace

void createWindow(int* argc, char** argv) {
    openTestWindow(argc, argv, "Tavrin tests");
    // Fully on screen, so the server holds every pixel of it.
    glutPositionWindow(0, 0);
}

::testing::AssertionResult resizeWindow(int width, int height) {
    glutReshapeWindow(width, height);
    const auto applied = [&] {
        pumpEvents();
        return glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height;
    };
    if (!waitUntil(applied, std::chrono::seconds(20), std::chrono::milliseconds(1))) {
        return ::testing::AssertionFailure() << "asked for a " << width << " x " << height
                                             << " window; 20 s later it is still " << glutGet(GLUT_WINDOW_WIDTH)
                                             << " x " << glutGet(GLUT_WINDOW_HEIGHT);
    }
    // The driver learns the drawable's new size at a swap, as it does in the
    // program, which swaps every frame; until then reads stop at the old size.
    glutSwapBuffers();
    // Some events of the change may still be queued; take them now so that
    // they do not land inside a later test.
    for (int i = 0; i < 5; ++i) {
        pumpEvents();
    }
    return ::testing::AssertionSuccess();
}

Rgb readPixel(int x, int row) {
    GLubyte rgba[4] = {1, 2, 3, 4};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

Image readWindow() {
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    std::vector<GLubyte> rgba(static_cast<std::size_t>(w) * h * 4, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Image image{w, h, {}};
    image.pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const GLubyte* row = &rgba[static_cast<std::size_t>(h - 1 - y) * w * 4];
        for (int x = 0; x < w; ++x) {
            image.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2]});
        }
    }
    return image;
}

::testing::AssertionResult pixelIs(int x, int row, Rgb expected, const std::string& why) {
    const Rgb observed = readPixel(x, row);
    if (observed == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << row << ") [" << why << "]: expected "
                                         << toString(expected) << ", observed " << toString(observed);
}

::testing::AssertionResult showsScene(screen::State expected) {
    expected.width = glutGet(GLUT_WINDOW_WIDTH);
    expected.height = glutGet(GLUT_WINDOW_HEIGHT);
    const std::string why = screen::Model(expected).mismatches(readWindow());
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << why;
}

}  // namespace rig

void ViewerFixture::SetUp() {
    ASSERT_TRUE(rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT));
    ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
    viewer.buildScene();
    takeConsole();
}

