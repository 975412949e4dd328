// SPDX-License-Identifier: MIT
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "app/Window.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/ProbeTargets.h"
#include "tests/viewer/GlRig.h"
#include "tests/viewer/MarkPixels.h"

namespace {

using ViewerPointer = ViewerFixture;
using ViewerProbe = ViewerFixture;

// The probe line this window must give for a pixel of this colour: alpha
// 255 for the cleared background as for a drawn pixel, the window having
// no alpha bits.
std::string probeLine(int x, int y, Rgb c) { return lines::probe(x, y, c.r, c.g, c.b, 255) + "\n"; }

// The window is RGB, as the program asks for it: a window with alpha bits
// would read the background's alpha as 0, the cleared value.
TEST_F(ViewerProbe, TheWindowHasNoAlphaBitsAndTheBackgroundReadsAlpha255) {
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 0) << "alpha bits of the window opened with the program's display mode";
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 50);
    EXPECT_EQ(takeConsole(), lines::probe(100, 50, 0, 0, 0, 255) + "\n") << "the background";
}

// Each dot is one blue pixel with black, or no pixel at all, on its four
// sides: a probe that reads any neighbour reports another colour or zero
// bytes. Both parities of the window's size.
TEST_F(ViewerProbe, DotsAtTheWindowsCornersEdgesAndCentreReadAsThemselves) {
    for (const auto& [w, h] : {std::pair{1270, 600}, std::pair{1001, 451}}) {
        ASSERT_TRUE(rig::resizeWindow(w, h));
        // The dots alone, for this size.
        SceneViewer dotted(console.file());
        ASSERT_TRUE(dotted.init(w, h));
        dotted.addDrawable(new MarkPixels(MarkPixels::What::dots, w, h));
        takeConsole();
        for (const auto& d : MarkPixels::dots(w, h)) {
            dotted.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, d.x, d.y);
            EXPECT_EQ(takeConsole(), probeLine(d.x, d.y, colour::blue)) << w << " x " << h << ", " << d.where;
        }
    }
}

// With the view turned by 40 degrees the frame's lines step nearly
// diagonally, so many of their pixels, some on the window's top row where
// a line leaves it, are unlike all four neighbours, and so are the
// polygon's at its sharpest tip. The picture is judged by the model first;
// each probe must then read its pixel's colour.
TEST_F(ViewerProbe, PixelsUnlikeTheirNeighboursOnTheTurnedFrameReadAsThemselves) {
    for (int turn = 10; turn <= probes::kTurnedView; turn += 10) {
        viewer.onKey('w', true);
    }
    takeConsole();
    drawFrame();
    ASSERT_TRUE(rig::showsScene({.viewAngle = probes::kTurnedView}));
    const auto targets = probes::unlikeTheirNeighbours(rig::readWindow());
    ASSERT_EQ(probes::lacking(targets), "");
    for (const auto& t : targets) {
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, t.x, t.y);
        EXPECT_EQ(takeConsole(), probeLine(t.x, t.y, t.colour)) << t.where;
    }
}

TEST_F(ViewerProbe, TopAndBottomWindowRowsMapToTheLastAndFirstGlRows) {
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

TEST_F(ViewerProbe, DrawsTheCurrentSceneWhateverTheBackBufferHeld) {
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
