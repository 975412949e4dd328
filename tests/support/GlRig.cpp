#include "tests/support/GlRig.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace rig {

namespace {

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
    do {
        pumpEvents();
    } while ((glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height) &&
             std::chrono::steady_clock::now() < deadline);
    // Some events of the change may still be queued; take them now so that
    // they do not land inside a later test.
    for (int i = 0; i < 5; ++i) {
        pumpEvents();
    }
}

Rgb readPixel(int x, int row) {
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

Pixel worldToPixel(const SceneViewer& viewer, double wx, double wy) {
    const double a = viewer.viewAngle * std::numbers::pi / 180.0;
    const double sx = std::cos(a) * wx - std::sin(a) * wy + viewer.viewX;
    const double sy = std::sin(a) * wx + std::cos(a) * wy + viewer.viewY;
    const int left = -viewer.width / 2;
    const int bottom = -viewer.height / 2;
    return {static_cast<int>(std::floor(sx - left)), static_cast<int>(std::floor(sy - bottom))};
}

Pixel markerToPixel(const SceneViewer& viewer, double lx, double ly) {
    const double a = viewer.shapeAngle * std::numbers::pi / 180.0;
    return worldToPixel(viewer, std::cos(a) * lx - std::sin(a) * ly + viewer.shapeX,
                        std::sin(a) * lx + std::cos(a) * ly + viewer.shapeY);
}

const std::vector<Point> kPolygonInside = {{40, 25}, {70, 30}, {45, 60}};
const std::vector<Point> kFrameEdge = {{-100, -200}, {300, -200}, {400, -100}, {400, 100},
                                       {100, 200},   {-100, 200}, {-200, 150}, {-200, -150}};
const std::vector<Point> kBackground = {{0, -100}, {300, 0}, {-100, 50}, {-400, 250}, {500, -250}};

::testing::AssertionResult sceneMatches(const SceneViewer& viewer) {
    ::testing::AssertionResult all = ::testing::AssertionSuccess();
    std::ostringstream failures;
    const auto check = [&](::testing::AssertionResult r) {
        if (!r) {
            all = ::testing::AssertionFailure();
            failures << "\n  " << r.message();
        }
    };
    const auto onScreen = [&](Pixel p) {
        return p.x >= 1 && p.row >= 1 && p.x < viewer.width - 1 && p.row < viewer.height - 1;
    };
    for (const Point& p : kPolygonInside) {
        const Pixel px = markerToPixel(viewer, p.x, p.y);
        if (onScreen(px)) {
            check(pixelIs(px.x, px.row, kRed, "inside the polygon"));
        }
    }
    for (const Point& p : kFrameEdge) {
        const Pixel px = worldToPixel(viewer, p.x, p.y);
        if (onScreen(px)) {
            check(lineNear(px.x, px.row, kGreen, "on the frame"));
        }
    }
    for (const Point& p : kBackground) {
        const Pixel px = worldToPixel(viewer, p.x, p.y);
        if (onScreen(px)) {
            check(pixelIs(px.x, px.row, kBlack, "background"));
        }
    }
    if (!all) {
        all << failures.str();
    }
    return all;
}

}  // namespace rig

void ViewerTest::SetUp() {
    rig::resizeWindow(INITIAL_WIDTH, INITIAL_HEIGHT);
    ASSERT_TRUE(viewer.init(INITIAL_WIDTH, INITIAL_HEIGHT));
    viewer.buildScene();
    takeConsole();
}

std::string ViewerTest::takeConsole() {
    std::string text = console.str();
    console.str("");
    return text;
}
