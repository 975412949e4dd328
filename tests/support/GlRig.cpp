/*
 * Drives one freeglut window for the in-process tests and compares what GL drew in it with
 * expected colours. createWindow has to run first, because the other functions act on the current
 * window and its context. The fixture's SetUp then brings that shared window back to the initial
 * size and builds the scene for its own viewer. Tests draw without swapping, so the readbacks see
 * the back buffer, either pixel by pixel or whole for the screen model to judge.
 */
#include "tests/support/GlRig.h"

#include <GL/freeglut.h>

#include <chrono>
#include <vector>

namespace rig {

namespace {

// freeglut refuses to run its event loop for a window without a display callback; the tests draw
// for themselves, so this one stays empty.
void noDisplay() {}

void pumpEvents() { glutMainLoopEvent(); }

}  // namespace

void createWindow(int* argc, char** argv) {
    glutInit(argc, argv);
    glutInitWindowSize(INITIAL_WIDTH, INITIAL_HEIGHT);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("Tavrin tests");
    glutDisplayFunc(noDisplay);
    // Fully on screen, so the server holds every pixel of it.
    glutPositionWindow(0, 0);
    resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT);
}

void resizeWindow(int width, int height) {
    glutReshapeWindow(width, height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The reshape is only a request to the window system, and the reported size changes as its
    // events are handled here. Events are pumped at least once even when the size already matches.
    do {
        pumpEvents();
    } while ((glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height) &&
             std::chrono::steady_clock::now() < deadline);
    // The driver learns the drawable's new size at a swap, as it does in the
    // program, which swaps every frame; until then reads stop at the old size.
    glutSwapBuffers();
    // Some events of the change may still be queued; take them now so that
    // they do not land inside a later test.
    for (int i = 0; i < 5; ++i) {
        pumpEvents();
    }
}

Rgb readPixel(int x, int row) {
    // Filled with values unlike the named test colours, so a read that stores nothing does not
    // pass for black.
    GLubyte rgba[4] = {1, 2, 3, 4};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

::testing::AssertionResult pixelIs(int x, int row, Rgb expected, const std::string& why) {
    const Rgb observed = readPixel(x, row);
    if (observed == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << row << ") [" << why << "]: expected "
                                         << toString(expected) << ", observed " << toString(observed);
}

::testing::AssertionResult lineNear(int x, int row, Rgb expected, const std::string& why) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (readPixel(x + dx, row + dy) == expected) {
                return ::testing::AssertionSuccess();
            }
        }
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << row << ") +-1 [" << why << "]: expected " << toString(expected)
           << " nearby, observed " << toString(readPixel(x, row)) << " at the centre";
}

screen::State stateOf(const SceneViewer& viewer) {
    return {viewer.width,  viewer.height, viewer.viewX,  viewer.viewY,
            viewer.viewAngle, viewer.shapeX, viewer.shapeY, viewer.shapeAngle};
}

::testing::AssertionResult sceneMatches(const SceneViewer& viewer) {
    const screen::Model model(stateOf(viewer));
    std::vector<GLubyte> rgba(static_cast<std::size_t>(viewer.width) * viewer.height * 4, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewer.width, viewer.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const std::string why = model.mismatches([&](int x, int row) {
        // Rows are packed from the bottom with four bytes a pixel: at width 1270, pixel (5, row 2)
        // starts at byte (2 * 1270 + 5) * 4 = 10180.
        const GLubyte* p = &rgba[(static_cast<std::size_t>(row) * viewer.width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    });
    if (why.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << why;
}

}  // namespace rig

void ViewerTest::SetUp() {
    rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT);
    ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
    viewer.buildScene();
    // Drops whatever the set-up printed, so a test sees just its own output.
    takeConsole();
}

std::string ViewerTest::takeConsole() {
    std::string text = console.str();
    console.str("");
    return text;
}
