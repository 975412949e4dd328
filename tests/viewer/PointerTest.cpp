#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "shapes/Drawable.h"
#include "tests/support/GlRig.h"

namespace {

using rig::kBlack;
using rig::kGreen;
using rig::kRed;

// The probe line exactly. A drawn pixel reads alpha 255 whether or not the
// window keeps alpha (glColor3f sets 1, and a window without alpha reads
// 1); the cleared background reads 0 where there are alpha bits, else 255.
std::string probeLine(int x, int y, Rgb c) {
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const int alpha = c == rig::kBlack && alphaBits > 0 ? 0 : 255;
    return " mousePos = ( " + std::to_string(x) + ", " + std::to_string(y) + " )  color = ( " + std::to_string(c.r) +
           ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(alpha) + " )\n";
}

// Window row (top-down, as the toolkit reports) of a GL row.
int windowY(const SceneViewer& v, int glRow) { return v.height - 1 - glRow; }

struct Click {
    int x;
    int glRow;
    Rgb colour;
};

TEST_F(ViewerTest, LeftPressReportsTheColourOnScreenUnderThePointer) {
    // The frame's line may fall on either side of a pixel boundary: find the
    // green pixel as drawn, then click it.
    drawFrame();
    int lineRow = -1;
    for (int row = 99; row <= 101; ++row) {
        if (rig::readPixel(735, row) == kGreen) {
            lineRow = row;
        }
    }
    ASSERT_NE(lineRow, -1) << "no green frame edge near (735, 100)";

    const Click clicks[] = {
        {675, 325, kRed},                            // polygon, local (40, 25)
        {680, 360, kRed},                            // polygon, local (45, 60)
        {735, lineRow, kGreen}, {635, 200, kBlack},  // inside the frame, off the polygon
        {20, 20, kBlack},
    };
    for (const Click& c : clicks) {
        const int y = windowY(viewer, c.glRow);
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, c.x, y);
        EXPECT_EQ(takeConsole(), probeLine(c.x, y, c.colour));
        EXPECT_EQ(viewer.lastPointerX, c.x);
        EXPECT_EQ(viewer.lastPointerY, y);
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, c.x, y);
        EXPECT_EQ(takeConsole(), "") << "a left release reports nothing";
    }
}

// Paints the window's top pixel row blue and its bottom row yellow, for the
// viewer's current size, so a swapped row conversion shows.
class EdgeRows : public Drawable {
public:
    explicit EdgeRows(const SceneViewer& viewer) : viewer(viewer) {}
    void draw() override {
        const float left = static_cast<float>(-viewer.width / 2);
        const float right = left + static_cast<float>(viewer.width);
        const float bottom = static_cast<float>(-viewer.height / 2);
        const float top = bottom + static_cast<float>(viewer.height);
        glBegin(GL_QUADS);
        glColor3f(0.0f, 0.0f, 1.0f);
        glVertex2f(left, top - 1.0f);
        glVertex2f(right, top - 1.0f);
        glVertex2f(right, top);
        glVertex2f(left, top);
        glColor3f(1.0f, 1.0f, 0.0f);
        glVertex2f(left, bottom);
        glVertex2f(right, bottom);
        glVertex2f(right, bottom + 1.0f);
        glVertex2f(left, bottom + 1.0f);
        glEnd();
    }

private:
    const SceneViewer& viewer;
};

TEST_F(ViewerTest, TopAndBottomWindowRowsMapToTheLastAndFirstGlRows) {
    viewer.addDrawable(new EdgeRows(viewer));
    const Rgb blue{0, 0, 255};
    const Rgb yellow{255, 255, 0};
    for (const auto& [w, h] : {std::pair{1270, 600}, std::pair{1000, 450}}) {
        rig::resizeWindow(w, h);
        viewer.reshape(w, h);
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 0);
        EXPECT_EQ(takeConsole(), probeLine(5, 0, blue)) << w << " x " << h << ", top row";
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, w - 5, h - 1);
        EXPECT_EQ(takeConsole(), probeLine(w - 5, h - 1, yellow)) << w << " x " << h << ", bottom row";
    }
}

TEST_F(ViewerTest, ProbeRightAfterAStateChangeReportsTheNewScene) {
    // A frame is on screen and the back buffer may hold it, or anything.
    viewer.render();
    for (int i = 0; i < 10; ++i) {
        viewer.onKey('e', true);
    }
    takeConsole();
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 675, windowY(viewer, 325));
    EXPECT_EQ(takeConsole(), probeLine(675, windowY(viewer, 325), kBlack))
        << "the polygon has moved away";
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 675, windowY(viewer, 425));
    EXPECT_EQ(takeConsole(), probeLine(675, windowY(viewer, 425), kRed)) << "and is 100 pixels higher";
}

TEST_F(ViewerTest, ProbeAtRestIgnoresWhatTheBackBufferHeldAfterASwap) {
    // A driver that flips or reallocates on a swap hands back an old frame or
    // garbage: stand in for it by filling the back buffer with magenta.
    viewer.render();
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    const Click clicks[] = {{675, 325, kRed}, {20, 20, kBlack}};
    for (const Click& c : clicks) {
        const int y = windowY(viewer, c.glRow);
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, c.x, y);
        EXPECT_EQ(takeConsole(), probeLine(c.x, y, c.colour));
    }
}

TEST_F(ViewerTest, ClicksOutsideTheFramebufferReportZeroBytes) {
    // A click can arrive before the reshape that reports a smaller window.
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5000, 10);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, -3, 10);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 5000);
    EXPECT_EQ(takeConsole(),
              " mousePos = ( 5000, 10 )  color = ( 0, 0, 0, 0 )\n"
              " mousePos = ( -3, 10 )  color = ( 0, 0, 0, 0 )\n"
              " mousePos = ( 10, 5000 )  color = ( 0, 0, 0, 0 )\n");
}

TEST_F(ViewerTest, RightDragPansByPointTwoFourPerPixelAndReportsTheTotal) {
    viewer.onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    EXPECT_EQ(viewer.dragging, 1);
    EXPECT_EQ(takeConsole(), "");
    viewer.onMouseMotion(110, 105);
    EXPECT_EQ(takeConsole(), "( 2.4, -1.2 )\n");
    viewer.onMouseMotion(120, 110);
    viewer.onMouseMotion(120, 110);
    viewer.onMouseMotion(70, 60);
    EXPECT_EQ(takeConsole(), "( 4.8, -2.4 )\n( 4.8, -2.4 )\n( -7.2, 9.6 )\n");
    EXPECT_FLOAT_EQ(viewer.viewX, -7.2f);
    EXPECT_FLOAT_EQ(viewer.viewY, 9.6f);

    viewer.onMouseButton(GLUT_RIGHT_BUTTON, GLUT_UP, 70, 60);
    EXPECT_EQ(viewer.dragging, 0);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 70, 60);
    takeConsole();
    viewer.onMouseMotion(90, 80);
    viewer.onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 90, 80);
    viewer.onMouseMotion(95, 85);
    EXPECT_EQ(takeConsole(), "") << "no pan after the right release";
    EXPECT_FLOAT_EQ(viewer.viewX, -7.2f);
}

TEST_F(ViewerTest, PannedSceneMovesByTheReportedAmount) {
    viewer.onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 300, 300);
    viewer.onMouseMotion(350, 325);
    EXPECT_EQ(takeConsole(), "( 12, -6 )\n");
    drawFrame();
    EXPECT_TRUE(rig::pixelIs(675 + 12, 325 - 6, kRed, "polygon panned by (12, -6)"));
    EXPECT_TRUE(rig::lineNear(1035 + 12, 300 - 6, kGreen, "frame panned by (12, -6)"));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

TEST_F(ViewerTest, LeftDragAndOtherButtonsOnlyMoveTheStoredPointer) {
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    const std::string probe = takeConsole();
    EXPECT_EQ(std::count(probe.begin(), probe.end(), '\n'), 1) << probe;
    viewer.onMouseMotion(40, 50);
    viewer.onMouseMotion(60, 20);
    EXPECT_EQ(viewer.lastPointerX, 60);
    EXPECT_EQ(viewer.lastPointerY, 20);
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 61, 21);
    for (int button : {GLUT_MIDDLE_BUTTON, 3, 4, 7}) {
        viewer.onMouseButton(button, GLUT_DOWN, 200 + button, 100);
        EXPECT_EQ(viewer.lastPointerX, 200 + button);
        viewer.onMouseMotion(210, 110);
        viewer.onMouseButton(button, GLUT_UP, 220, 120);
        EXPECT_EQ(viewer.lastPointerY, 120);
    }
    EXPECT_EQ(takeConsole(), "");
    EXPECT_EQ(viewer.dragging, 0);
    EXPECT_EQ(viewer.viewX, 0.0f);
    EXPECT_EQ(viewer.viewY, 0.0f);
}

}  // namespace

namespace {

TEST(ProbeAlphaTest, DrawnPixelsRead255AndTheBackgroundFollowsTheAlphaBits) {
    // The rig's window has the program's display mode; a second one asks for
    // alpha, so that both kinds of window are probed.
    const int rigWindow = glutGetWindow();
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ALPHA);
    const int alphaWindow = glutCreateWindow("Tavrin tests, alpha");
    glutDisplayFunc([] {});
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    std::vector<int> bitsSeen;
    for (const int window : {rigWindow, alphaWindow}) {
        glutSetWindow(window);
        rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT);
        // Events for the other window, taken while waiting, make it current.
        glutSetWindow(window);
        std::ostringstream console;
        SceneViewer viewer(console);
        ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
        viewer.buildScene();
        GLint alphaBits = -1;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        bitsSeen.push_back(alphaBits);
        console.str("");
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 675, 274);
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 20, 20);
        const std::string background = alphaBits > 0 ? "0" : "255";
        EXPECT_EQ(console.str(), " mousePos = ( 675, 274 )  color = ( 255, 0, 0, 255 )\n"
                                 " mousePos = ( 20, 20 )  color = ( 0, 0, 0, " + background + " )\n")
            << "window with " << alphaBits << " alpha bits";
    }
    glutDestroyWindow(alphaWindow);
    glutSetWindow(rigWindow);
    EXPECT_NE(bitsSeen[0] > 0, bitsSeen[1] > 0)
        << "both windows have " << bitsSeen[0] << " and " << bitsSeen[1] << " alpha bits: only one kind was probed";
}

}  // namespace
