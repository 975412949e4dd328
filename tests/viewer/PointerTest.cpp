// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "app/Window.h"
#include "tests/support/ConsoleLines.h"
#include "tests/viewer/GlRig.h"
#include "tests/viewer/MarkPixels.h"

namespace {

using ViewerPointer = ViewerFixture;

// The probe line this window must give for a pixel of this colour. A drawn
// pixel reads alpha 255 whether or not the window keeps alpha (glColor3f
// sets 1, and a window without alpha reads 1); the cleared background
// reads 0 where there are alpha bits, else 255.
std::string probeLine(int x, int y, Rgb c) {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const int alpha = c == colour::black && alphaBits > 0 ? 0 : 255;
    return lines::probe(x, y, c.r, c.g, c.b, alpha) + "\n";
}

TEST_F(ViewerPointer, TopAndBottomWindowRowsMapToTheLastAndFirstGlRows) {
    // Largest first: each size's border lies outside the next window.
    for (const auto& [w, h] : {std::pair{1270, 600}, std::pair{1000, 450}}) {
        ASSERT_TRUE(rig::resizeWindow(w, h));
        viewer.reshape(w, h);
        viewer.addDrawable(new MarkPixels(MarkPixels::What::border, w, h));
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 0);
        EXPECT_EQ(takeConsole(), probeLine(5, 0, colour::blue)) << w << " x " << h << ", top row";
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, w - 5, h - 1);
        EXPECT_EQ(takeConsole(), probeLine(w - 5, h - 1, colour::yellow)) << w << " x " << h << ", bottom row";
    }
}

TEST_F(ViewerPointer, ProbeDrawsTheCurrentSceneWhateverTheBackBufferHeld) {
    // A frame is swapped out, and a driver that flips or reallocates on a
    // swap hands back an old frame or garbage: stand in for it by filling the
    // back buffer with magenta. Then the polygon moves 100 pixels up.
    viewer.render();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 10; ++i) {
        viewer.onKey('e', true);
    }
    takeConsole();
    const auto [x, y] = screen::kInsidePolygonAtRest;
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    EXPECT_EQ(takeConsole(), probeLine(x, y, colour::black)) << "the polygon has moved away";
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y - 100);
    EXPECT_EQ(takeConsole(), probeLine(x, y - 100, colour::red)) << "and is 100 pixels higher";
}

TEST_F(ViewerPointer, RightDragPansByPointTwoFourPerPixelAndOnlyWhileTheButtonIsDown) {
    viewer.onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    EXPECT_EQ(takeConsole(), "");
    viewer.onMouseMotion(110, 105);
    EXPECT_EQ(takeConsole(), "( 2.4, -1.2 )\n");
    viewer.onMouseMotion(120, 110);
    viewer.onMouseMotion(120, 110);
    viewer.onMouseMotion(70, 60);
    EXPECT_EQ(takeConsole(), "( 4.8, -2.4 )\n( 4.8, -2.4 )\n( -7.2, 9.6 )\n");

    viewer.onMouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, 70, 60);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 70, 60);
    takeConsole();
    viewer.onMouseMotion(90, 80);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 90, 80);
    for (int button : {GLUT_MIDDLE_BUTTON, 3, 4, 7}) {
        viewer.onMouseButton(button, GLUT_DOWN, 200 + button, 100);
        viewer.onMouseMotion(210, 110);
        viewer.onMouseButton(button, GLUT_UP, 220, 120);
    }
    EXPECT_EQ(takeConsole(), "") << "no pan after the right release, with any other button held";
    drawFrame();
    EXPECT_TRUE(rig::showsScene({.viewX = -7.2, .viewY = 9.6}));
}

}  // namespace

namespace {

// The program's window may or may not have alpha bits, as the server
// chooses; the end-to-end probe reads it from the real window's visual.
// Here a window that asks for alpha shows that the probe reports the alpha
// byte GL holds rather than a fixed 255.
TEST(ProbeAlphaTest, InAWindowWithAlphaTheBackgroundReadsAlphaZero) {
    const int rigWindow = glutGetWindow();
    glutInitDisplayMode(DISPLAY_MODE | GLUT_ALPHA);
    const int alphaWindow = glutCreateWindow("Tavrin tests, alpha");
    glutDisplayFunc([] {});
    const auto restore = [&] {
        glutDestroyWindow(alphaWindow);
        glutSetWindow(rigWindow);
        glutInitDisplayMode(DISPLAY_MODE);
    };
    const auto resized = rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT);
    // Events for the other window, taken while waiting, make it current.
    glutSetWindow(alphaWindow);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    if (!resized || alphaBits == 0) {
        restore();
        ASSERT_TRUE(resized);
        GTEST_SKIP() << "this X server gives no visual with alpha bits";
    }
    std::ostringstream console;
    SceneViewer viewer(console);
    ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
    viewer.buildScene();
    console.str("");
    const auto [x, y] = screen::kInsidePolygonAtRest;
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 20, 20);
    restore();
    EXPECT_EQ(console.str(), lines::probe(x, y, 255, 0, 0, 255) + "\n" + lines::probe(20, 20, 0, 0, 0, 0) + "\n")
        << "a window with " << alphaBits << " alpha bits";
}

}  // namespace
