#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shapes/Drawable.h"
#include "tests/support/GlRig.h"

namespace {

using rig::kBlack;
using rig::kGreen;
using rig::kRed;

// The probe line with any alpha byte: whether the window has alpha bits is
// the driver's choice.
::testing::AssertionResult isProbeLine(const std::string& text, int x, int y, Rgb c) {
    const std::string head = " mousePos = ( " + std::to_string(x) + ", " + std::to_string(y) +
                             " )  color = ( " + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
                             std::to_string(c.b) + ", ";
    if (text.compare(0, head.size(), head) == 0) {
        // The alpha byte: one to three digits, 0 to 255, no leading zero.
        const std::string tail = text.substr(head.size());
        const std::size_t digits = tail.find_first_not_of("0123456789");
        if (digits >= 1 && digits <= 3 && (digits == 1 || tail[0] != '0') && tail.substr(digits) == " )\n" &&
            std::stoi(tail.substr(0, digits)) <= 255) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "expected \"" << head << "A )\\n\", got \"" << text << "\"";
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
        EXPECT_TRUE(isProbeLine(takeConsole(), c.x, y, c.colour));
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
        EXPECT_TRUE(isProbeLine(takeConsole(), 5, 0, blue)) << w << " x " << h << ", top row";
        viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, w - 5, h - 1);
        EXPECT_TRUE(isProbeLine(takeConsole(), w - 5, h - 1, yellow)) << w << " x " << h << ", bottom row";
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
    EXPECT_TRUE(isProbeLine(takeConsole(), 675, windowY(viewer, 325), kBlack))
        << "the polygon has moved away";
    viewer.onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 675, windowY(viewer, 425));
    EXPECT_TRUE(isProbeLine(takeConsole(), 675, windowY(viewer, 425), kRed)) << "and is 100 pixels higher";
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
        EXPECT_TRUE(isProbeLine(takeConsole(), c.x, y, c.colour));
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
