#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "shapes/MarkerShape.h"
#include "tests/support/GlRig.h"

namespace {

using rig::kBlack;
using rig::kGreen;
using rig::kRed;

struct Pose {
    float viewX = 0, viewY = 0, viewAngle = 0, shapeX = 0, shapeY = 0, shapeAngle = 0;
    bool operator==(const Pose&) const = default;
};

Pose poseOf(const SceneViewer& v) {
    return {v.viewX, v.viewY, v.viewAngle, v.shapeX, v.shapeY, v.shapeAngle};
}

std::ostream& operator<<(std::ostream& out, const Pose& p) {
    return out << "view (" << p.viewX << ", " << p.viewY << ", " << p.viewAngle << "deg) shape (" << p.shapeX
               << ", " << p.shapeY << ", " << p.shapeAngle << "deg)";
}

struct Shift {
    int dx;
    int dy;
};

struct KeyCase {
    char key;
    Pose after;                    // from rest
    std::optional<Shift> polygon;  // on-screen move of the polygon, if a translation
    std::optional<Shift> frame;    // and of the reference frame
};

const KeyCase kKeys[] = {
    {'i', {.shapeY = 10}, Shift{0, 10}, Shift{0, 0}},
    {'k', {.shapeY = -10}, Shift{0, -10}, Shift{0, 0}},
    {'j', {.shapeX = -10}, Shift{-10, 0}, Shift{0, 0}},
    {'l', {.shapeX = 10}, Shift{10, 0}, Shift{0, 0}},
    {'o', {.shapeAngle = 10}, std::nullopt, Shift{0, 0}},
    {'u', {.shapeAngle = -10}, std::nullopt, Shift{0, 0}},
    {'e', {.viewY = 10}, Shift{0, 10}, Shift{0, 10}},
    {'d', {.viewY = -10}, Shift{0, -10}, Shift{0, -10}},
    {'s', {.viewX = -10}, Shift{-10, 0}, Shift{-10, 0}},
    {'f', {.viewX = 10}, Shift{10, 0}, Shift{10, 0}},
    {'w', {.viewAngle = 10}, std::nullopt, std::nullopt},
    {'r', {.viewAngle = -10}, std::nullopt, std::nullopt},
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << "key " << c.key; }

class CommandKeyTest : public ViewerTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CommandKeyTest, PressReportsChangesOneFieldAndMovesThePixels) {
    const KeyCase c = GetParam();
    viewer.onKey(c.key, true);
    EXPECT_EQ(takeConsole(), std::string("KEY ") + c.key + " down\n");
    EXPECT_EQ(poseOf(viewer), c.after);
    // The shape always carries the viewer's pose, widened.
    EXPECT_EQ(viewer.controlled->x, static_cast<double>(viewer.shapeX));
    EXPECT_EQ(viewer.controlled->y, static_cast<double>(viewer.shapeY));
    EXPECT_EQ(viewer.controlled->angle, static_cast<double>(viewer.shapeAngle));

    drawFrame();
    EXPECT_TRUE(rig::sceneMatches(viewer));
    // The same as fixed pixel offsets from the scene at rest (polygon (40, 25)
    // at 675, 325; frame's right edge at column 1035, top edge at row 500).
    if (c.polygon) {
        EXPECT_TRUE(rig::pixelIs(675 + c.polygon->dx, 325 + c.polygon->dy, kRed, "polygon moved"));
    }
    if (c.frame) {
        EXPECT_TRUE(rig::lineNear(1035 + c.frame->dx, 300 + c.frame->dy, kGreen, "frame right edge"));
        EXPECT_TRUE(rig::lineNear(935 + c.frame->dx, 500 + c.frame->dy, kGreen, "frame top edge"));
    }

    viewer.onKey(c.key, false);
    EXPECT_EQ(takeConsole(), std::string("KEY ") + c.key + " up\n");
    EXPECT_EQ(poseOf(viewer), c.after) << "a release changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, CommandKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(1, info.param.key); });

TEST_F(ViewerTest, KeysOutsideTheTableOnlyReportEvenAsRawControlCharacters) {
    const std::string table = "ikjloudesfwrq";
    for (int value = 0; value < 256; ++value) {
        const char key = static_cast<char>(value);
        if (table.find(key) != std::string::npos) {
            continue;
        }
        viewer.onKey(key, true);
        viewer.onKey(key, false);
        const std::string k(1, key);
        ASSERT_EQ(takeConsole(), "KEY " + k + " down\nKEY " + k + " up\n") << "byte " << value;
        ASSERT_EQ(poseOf(viewer), Pose{}) << "byte " << value;
    }
    viewer.onKey('\x1b', true);
    viewer.onKey('\r', true);
    viewer.onKey('\b', false);
    EXPECT_EQ(takeConsole(), "KEY \x1b down\nKEY \r down\nKEY \b up\n");
}

TEST_F(ViewerTest, NineTurnsOfTheShapeMakeAQuarterTurnAboutItsPosePoint) {
    viewer.onKey('l', true);
    viewer.onKey('l', true);  // pose point at (20, 0), so the turn is not about the origin
    for (int i = 0; i < 9; ++i) {
        viewer.onKey('o', true);
    }
    EXPECT_EQ(viewer.shapeAngle, 90.0f);
    drawFrame();
    // Local (40, 25) turned a quarter: (-25, 40) from the pose point (20, 0).
    EXPECT_TRUE(rig::pixelIs(635 + 20 - 25, 300 + 40, kRed, "polygon turned about (20, 0)"));
    EXPECT_TRUE(rig::pixelIs(635 + 20 + 40, 300 + 25, kBlack, "where the unturned polygon was"));
    EXPECT_TRUE(rig::lineNear(1035, 300, kGreen, "frame stays"));
    EXPECT_TRUE(rig::lineNear(735, 100, kGreen, "frame stays"));
    EXPECT_TRUE(rig::sceneMatches(viewer));
}

TEST_F(ViewerTest, NineViewTurnsTurnTheWholeSceneAndPanStaysInWindowUnits) {
    for (int i = 0; i < 9; ++i) {
        viewer.onKey('w', true);
    }
    EXPECT_EQ(viewer.viewAngle, 90.0f);
    drawFrame();
    EXPECT_TRUE(rig::pixelIs(610, 340, kRed, "polygon turned with the view"));
    EXPECT_TRUE(rig::lineNear(835, 200, kGreen, "frame bottom edge, turned"));
    EXPECT_TRUE(rig::lineNear(635, 100, kGreen, "frame left edge, turned"));
    EXPECT_TRUE(rig::sceneMatches(viewer));

    viewer.onKey('f', true);
    drawFrame();
    EXPECT_TRUE(rig::pixelIs(620, 340, kRed, "f moves the turned polygon right"));
    EXPECT_TRUE(rig::lineNear(845, 200, kGreen, "f moves the turned frame right"));
    for (int x = 834; x <= 836; ++x) {
        EXPECT_TRUE(rig::pixelIs(x, 200, kBlack, "where the turned frame edge was"));
    }
}

TEST(QuitKeyTest, QReportsExitLastAndExitsZeroThroughNormalExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Normal exit destroys statics, so the viewer's scene is deleted on the
    // way out; the drawable says so after "Exit".
    struct Goodbye : Drawable {
        ~Goodbye() override { std::cerr << "scene deleted" << std::endl; }
        void draw() override {}
    };
    EXPECT_EXIT(
        {
            static SceneViewer viewer(std::cerr);
            viewer.buildScene();
            viewer.addDrawable(new Goodbye);
            viewer.onKey('q', true);
            std::cerr << "still running" << std::endl;
        },
        ::testing::ExitedWithCode(0), "^KEY q down\nExit\nscene deleted\n$");
}

}  // namespace
